// A host session with the effect's registered parameters, for driving
// RenderFrame the way the render command does.
#pragma once

#include "plugin/params_setup.h"
#include "render/pixel_format_info.h"
#include "render/render_frame.h"
#include "tests/hosts/frame_buffer.h"
#include "tests/hosts/host_session.h"
#include "tools/host/parameter_records.h"

#include <gtest/gtest.h>

// The session must stay declared before the parameters: members are initialised in order, and the
// parameters are built by registering with that session.
struct RenderSetup {
    host::HostSession session;
    host::ParameterRecords params = Registered(session);

    // Static because it runs while the setup is still being constructed. The effect registers
    // through the session's in_data, and the records are then made from what the session
    // collected.
    static host::ParameterRecords Registered(host::HostSession& s) {
        PF_OutData out{};
        const PF_Err err = ParamsSetup(&s.in_data(), &out);
        EXPECT_EQ(err, PF_Err_NONE);
        return host::ParameterRecords(s.addedParams());
    }

    // Sets the input layer on every call, which overwrites changes a test made to the input
    // record. The kind must be that of both buffers.
    PF_Err Render(PixelFormatKind kind, host::FrameBuffer& input, host::FrameBuffer& output) {
        params.SetInput(input.layer());
        return RenderFrameOfKind(kind, &session.in_data(), params.list(), &output.layer());
    }
};

inline constexpr PixelFormatKind kAllKinds[] = {PixelFormatKind::ARGB8, PixelFormatKind::ARGB16,
                                                 PixelFormatKind::BGRA8, PixelFormatKind::BGRA32F};

inline const char* KindName(PixelFormatKind kind) { return FormatInfo(kind).name; }
