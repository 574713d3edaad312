/*
 * Answers two host queries by reading the source clip through the image effect suite and writing
 * the reply into the action's out-arguments. Each function checks its property sets before any
 * clip call and passes on the first status that is not kOfxStatOK, so a failed lookup leaves the
 * reply unwritten.
 */
#include "openfx/clip_actions.h"

#include "openfx/properties.h"

#include <string>

OfxStatus GetRegionsOfInterest(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs,
                               OfxPropertySetHandle outArgs) {
    const Properties args(*suites.properties, inArgs);
    const Properties answer(*suites.properties, outArgs);
    if (!args.valid() || !answer.valid()) return kOfxStatErrBadHandle;
    const auto time = args.Double(kOfxPropTime);
    if (!time) return kOfxStatErrValue;
    OfxImageClipHandle source = nullptr;
    if (const OfxStatus status =
            suites.effects->clipGetHandle(effect, kOfxImageEffectSimpleSourceClipName, &source, nullptr);
        status != kOfxStatOK) {
        return status;
    }
    OfxRectD whole{};
    if (const OfxStatus status = suites.effects->clipGetRegionOfDefinition(source, *time, &whole);
        status != kOfxStatOK) {
        return status;
    }
    // The render window in inArgs is not read: a source spanning (0, 0) to (1920, 1080) answers 0,
    // 0, 1920, 1080 whatever part is being rendered.
    const double corners[4] = {whole.x1, whole.y1, whole.x2, whole.y2};
    // The property is named per clip, here "OfxImageClipPropRoI_Source".
    const std::string name = std::string(kOfxImageClipPropRoIPrefix) + kOfxImageEffectSimpleSourceClipName;
    return answer.SetDoubles(name.c_str(), corners, 4);
}

OfxStatus GetClipPreferences(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle outArgs) {
    const Properties answer(*suites.properties, outArgs);
    if (!answer.valid()) return kOfxStatErrBadHandle;
    OfxPropertySetHandle sourceProps = nullptr;
    if (const OfxStatus status =
            suites.effects->clipGetHandle(effect, kOfxImageEffectSimpleSourceClipName, nullptr, &sourceProps);
        status != kOfxStatOK) {
        return status;
    }
    const auto premultiplication =
        Properties(*suites.properties, sourceProps).String(kOfxImageEffectPropPreMultiplication);
    // A source that does not state its premultiplication is no error: the output's is left unset
    // and the frame-varying flag is still written.
    if (premultiplication) {
        const std::string state(*premultiplication);
        if (const OfxStatus status = answer.Set(kOfxImageEffectPropPreMultiplication, state.c_str());
            status != kOfxStatOK) {
            return status;
        }
    }
    return answer.Set(kOfxImageEffectFrameVarying, 1);
}
