/*
 * Maps each pixel format to the application that renders it and to its Premiere Pro code, which
 * CommandLineHost::Render stores for the pixel-format suite to report.
 */
#include "tools/host/host_app.h"

namespace host {

HostApp HostAppFor(PixelFormatKind kind) {
    switch (kind) {
        case PixelFormatKind::ARGB8:
        case PixelFormatKind::ARGB16: return HostApp::AfterEffects;
        case PixelFormatKind::BGRA8:
        case PixelFormatKind::BGRA32F: return HostApp::PremierePro;
    }
    // Reached only by a value that none of the cases names.
    return HostApp::AfterEffects;
}

PrPixelFormat PremiereFormatOf(PixelFormatKind kind) {
    switch (kind) {
        case PixelFormatKind::BGRA8: return PrPixelFormat_BGRA_4444_8u;
        case PixelFormatKind::BGRA32F: return PrPixelFormat_BGRA_4444_32f;
        case PixelFormatKind::ARGB8:
        case PixelFormatKind::ARGB16: return kUndeclaredFormat;
    }
    return kUndeclaredFormat;
}

}  // namespace host
