// vornel.so in the hosts people use on Linux: ffmpeg's frei0r filter and
// melt, loading it from the build tree through FREI0R_PATH. Their frames are
// compared byte for byte, as raw straight RGBA, with `vornel render` of the
// same decoded frames.
#include "host_test_fixture.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using frei0r_test::Bytes;
using frei0r_test::FrameTime;
using frei0r_test::StraightTestFrame;

constexpr int kWidth = 64;  // ffmpeg pads the rows of frames whose width is not a multiple of 16
constexpr int kHeight = 48;
// Sets the clip's length; the expected sizes and the last frame of the Kdenlive project follow
// from it.
constexpr int kFrames = 5;

// Adds a short clip that hosts and vornel both start from, so a difference in the output comes
// from rendering and not from decoding.
class RealHostTest : public frei0r_test::HostTest {
protected:
    // clip.mov: kFrames frames of straight RGBA at `rate`, losslessly, and
    // its decoded frames as in_001.png ... for vornel.
    void MakeClip(const std::string& rate) {
        for (int k = 0; k < kFrames; ++k) {
            char name[32];
            // Files are numbered from 1, as VornelFrames expects of its inputs.
            std::snprintf(name, sizeof name, "card_%03d.png", k + 1);
            WritePng(name, StraightTestFrame(kWidth, kHeight, k), kWidth, kHeight);
        }
        // The rate stands before the input because it sets the timestamps of the images, from
        // which the filter later works out its frame numbers.
        auto made = Ffmpeg({"-framerate", rate, "-i", "card_%03d.png", "-c:v", "png", "clip.mov"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        // vornel's inputs are decoded from the clip and not taken from the cards, so it gets the
        // pixels that the hosts decode.
        auto decoded = Ffmpeg({"-i", "clip.mov", "in_%03d.png"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    }

    // ffmpeg's frames through frei0r=vornel:<params>, as raw RGBA on standard output.
    tool_test::RunResult FilterWithFfmpeg(const std::string& input, const std::string& params) const {
        // The params string holds the values by position, separated by |: preset, frame rate, time
        // scale, then sliders. Raw RGBA on standard output needs no further decoding.
        return Ffmpeg({"-i", input, "-vf", "frei0r=filter_name=vornel:filter_params=" + params, "-f", "rawvideo",
                       "-pix_fmt", "rgba", "-"});
    }
};

// Counts occurrences of part, moving on by one character after each match, so overlapping ones
// count too.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Gives the clock of frame k for a rate of scale / step: Frames(1001, 30000) makes
// "2002,1001,30000" of k = 2. The values are captured by copy, so the function can outlive this
// call.
FrameTime Frames(int step, int scale) {
    return [=](int k) { return std::to_string(k * step) + "," + std::to_string(step) + "," + std::to_string(scale); };
}

// One filter setting and the command line that must give the same frames; the clip is made at the
// given rate for each case.
struct FfmpegCase {
    const char* what;
    std::string rate;     // the clip's
    std::string params;   // frei0r=vornel:<params>
    FrameTime time;       // vornel render --time of frame k
    std::vector<std::string> settings;
};

TEST_F(RealHostTest, FfmpegRendersTheFramesVornelRenders) {
    // The time scale is 1000 throughout because ffmpeg passes milliseconds. In the second case the
    // sliders from position 3 on are 0.6 of 100, 0.75 of 200, 0, 0.3 of 100 and 1 of 200, which
    // the settings spell out as 60, 150, 0, 30 and 200.
    const FfmpegCase cases[] = {
        {"a preset by name", "25", "Cinta danada|25|1000", Frames(1, 25), {"--preset", "Cinta danada"}},
        {"sliders by position after a preset number", "25", "3|25|1000|0.6|0.75|0|0.3|1",
         Frames(1, 25),
         {"--preset", "3", "--set", "AMOUNT=60", "--set", "COLOR_BLEED=150", "--set", "HORIZONTAL_BLUR=0", "--set",
          "GLOW=30", "--set", "SATURATION=200"}},
        {"at 29.97 frames a second", "30000/1001", "Magenta|29.97|1000", Frames(1001, 30000), {"--preset", "Magenta"}},
        {"at 30000/1001 frames a second", "30000/1001", "6|30000/1001|1000", Frames(1001, 30000), {"--preset", "6"}},
        {"without a frame rate: the time in milliseconds", "25", "Blanco y negro|0|1000",
         [](int k) { return std::to_string(40 * k) + ",1,1000"; }, {"--preset", "Blanco y negro"}},
    };
    for (const FfmpegCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the clip and inputs of the case before; the frame count is the same, so no
        // old frame is left among them.
        MakeClip(c.rate);
        const auto filtered = FilterWithFfmpeg("clip.mov", c.params);
        ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
        // ffmpeg reports errors only, so any text here would be an error or the filter's own
        // message, and good values must cause neither.
        EXPECT_EQ(filtered.err, "");
        // 64 * 48 * 4 bytes * 5 frames = 61440. A dropped or doubled frame is caught here, before
        // the pixels are compared.
        ASSERT_EQ(filtered.out.size(), static_cast<std::size_t>(kWidth * kHeight * 4 * kFrames));
        const Bytes rendered = VornelFrames(kFrames, c.time, c.settings);
        ASSERT_EQ(filtered.out.size(), rendered.size());
        EXPECT_TRUE(filtered.out == rendered);
        // If the filter and vornel both did nothing they would agree, so the output must also
        // differ from the clip.
        EXPECT_FALSE(filtered.out == DecodeToRgba("clip.mov")) << "the look changed the clip";
    }
}

// Kdenlive's effect description, read as Kdenlive reads it: each
// parameter's name, type, default (the value the project stores) and the
// panel's scaling (shown = stored * factor + offset).
struct KdenliveParameter {
    std::string name;
    std::string type;
    // Kept as text because it may be a preset or a rate as well as a number; InKdenlive writes it
    // back unchanged.
    std::string dephault;
    double minimum = 0;
    double maximum = 0;
    double factor = 1;
    double offset = 0;
    std::string label;
    std::string listDisplay;
};

// Returns the parameters in the order of the description, which the tests use as their positions.
// A file that cannot be read gives an empty list, so the callers' count checks fail.
std::vector<KdenliveParameter> ReadKdenliveEffect(const std::string& path) {
    std::vector<KdenliveParameter> parameters;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    EXPECT_NE(document, nullptr) << path;
    if (document == nullptr) return parameters;
    const auto attribute = [](xmlNodePtr node, const char* name) {
        // libxml2 returns an allocated copy, to be released with xmlFree, or null if the attribute
        // is missing. Missing and empty both become an empty string.
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    const auto content = [](xmlNodePtr node) {
        xmlChar* value = xmlNodeGetContent(node);
        std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    const auto number = [](const std::string& text, double otherwise) {
        // An absent attribute takes the fallback: with factor 1 and offset 0 the shown value is
        // the stored one. Text that is not a number makes std::stod throw.
        return text.empty() ? otherwise : std::stod(text);
    };
    for (xmlNodePtr node = xmlDocGetRootElement(document)->children; node != nullptr; node = node->next) {
        // The root's children include the white space between elements and other elements too, so
        // anything but a parameter element is skipped.
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST "parameter") != 0) continue;
        KdenliveParameter parameter;
        parameter.name = attribute(node, "name");
        parameter.type = attribute(node, "type");
        parameter.dephault = attribute(node, "default");
        parameter.minimum = number(attribute(node, "min"), 0);
        parameter.maximum = number(attribute(node, "max"), 0);
        parameter.factor = number(attribute(node, "factor"), 1);
        parameter.offset = number(attribute(node, "offset"), 0);
        for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
            // The label and the list of shown names are child elements, not attributes; a
            // parameter without them keeps empty strings.
            if (xmlStrcmp(child->name, BAD_CAST "name") == 0) parameter.label = content(child);
            if (xmlStrcmp(child->name, BAD_CAST "paramlistdisplay") == 0) parameter.listDisplay = content(child);
        }
        parameters.push_back(parameter);
    }
    xmlFreeDoc(document);
    return parameters;
}

TEST_F(RealHostTest, KdenlivesPanelShowsTheEffectsLabelsRangesDefaultsAndPresets) {
    const auto parameters = ReadKdenliveEffect(VORNEL_KDENLIVE_EFFECT);
    // The positions used below are read without a bounds check, so the count must hold first.
    ASSERT_EQ(parameters.size(), 31u);
    EXPECT_EQ(parameters[0].name, "preset");
    EXPECT_EQ(parameters[0].type, "list");
    EXPECT_EQ(parameters[0].listDisplay,
              "VHS clasico,VHS limpio,Televisor CRT,Cinta danada,Verde analogico,Magenta,Blanco y negro,Cine calido");
    // Typed by hand from the After Effects panel: label, range and default as shown.
    struct Shown {
        std::size_t position;
        const char* name;
        const char* label;
        double minimum;
        double maximum;
        double dephault;
    };
    // The numbers are in panel units, while the description stores 0 to 1. Temperature runs from
    // -100 to 100, so its factor must be 200 and its offset -100, and its default 4 is stored as
    // 0.52: 0.52 * 200 - 100 = 4.
    const Shown shown[] = {
        {3, "amount", "Cantidad del efecto", 0, 100, 100},  {4, "color_bleed", "Sangrado de color", 0, 200, 65},
        {8, "temperature", "Temperatura", -100, 100, 4},     {15, "seed", "Semilla aleatoria", 0, 10000, 42},
        {24, "line_count", "Numero de lineas", 100, 1080, 480}, {28, "exposure_ev", "Exposicion EV", -4, 4, 0},
    };
    for (const Shown& c : shown) {
        const KdenliveParameter& p = parameters[c.position];
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(p.minimum, c.minimum) << c.name;
        EXPECT_EQ(p.maximum, c.maximum) << c.name;
        // A default such as 480 lines is stored as 380 / 980, which has no exact decimal form,
        // hence the tolerance.
        EXPECT_NEAR(std::stod(p.dephault) * p.factor + p.offset, c.dephault, 1e-9) << c.name;
        // Together with the next check this fixes offset as the minimum and factor as maximum
        // minus minimum.
        EXPECT_EQ(0 * p.factor + p.offset, c.minimum) << "stored 0 is the minimum: " << c.name;
        EXPECT_EQ(1 * p.factor + p.offset, c.maximum) << "stored 1 is the maximum: " << c.name;
    }
}

// One look as each host is told it, and as `vornel render` renders it.
struct HostCase {
    const char* what;
    std::string preset;                                  // empty: the host's default
    std::vector<std::pair<std::string, double>> sliders;  // by name, from 0 to 1
    std::vector<std::string> settings;                   // vornel render --preset, --set
};

// Has one function per host, all of the same form, so that a test can loop over them. They are
// public because the test takes pointers such as &EveryHostTest::InFfmpeg, which protected access
// would refuse to the class GoogleTest derives for it.
class EveryHostTest : public RealHostTest {
public:
    // Index i is the parameter's position in the filter; defaults_ runs in parallel.
    std::vector<std::string> names_;     // frei0r parameter names in order
    std::vector<std::string> defaults_;  // their reported defaults as text
    std::vector<KdenliveParameter> kdenlive_;

    void SetUp() override {
        RealHostTest::SetUp();
        kdenlive_ = ReadKdenliveEffect(VORNEL_KDENLIVE_EFFECT);
        for (const KdenliveParameter& p : kdenlive_) {
            names_.push_back(p.name);
            defaults_.push_back(p.dephault);
        }
        // Stops the test if the description was not read, since the host functions index these
        // lists.
        ASSERT_EQ(names_.size(), 31u);
    }

    static std::string Text(double value) {
        char text[32];
        // Seventeen significant digits bring a double back unchanged when the host reads the text,
        // so every host gets the same slider value.
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }

    // ffmpeg: by position, the sliders before the last one given at their defaults.
    Bytes InFfmpeg(const HostCase& c) {
        // ffmpeg can't leave out an earlier value, so the first three are written even for the
        // default look, with 1 as the preset.
        std::vector<std::string> values{c.preset.empty() ? "1" : c.preset, "25", "1000"};
        std::size_t last = 2;
        for (const auto& [name, value] : c.sliders) {
            // Finds the furthest slider moved. Names must occur in names_: an unknown one would
            // give 31, past the end of the defaults.
            last = std::max(last, static_cast<std::size_t>(std::find(names_.begin(), names_.end(), name) - names_.begin()));
        }
        // With color_bleed at 4 and seed at 15, positions 3 to 15 are filled with defaults and
        // those two are then replaced. The expected frames set only the moved sliders, so a slider
        // sent at its default must leave the preset's value in place.
        for (std::size_t i = 3; i <= last; ++i) values.push_back(defaults_[i]);
        for (const auto& [name, value] : c.sliders) {
            values[static_cast<std::size_t>(std::find(names_.begin(), names_.end(), name) - names_.begin())] = Text(value);
        }
        std::string params;
        for (const std::string& v : values) params += (params.empty() ? "" : "|") + v;
        const auto result = FilterWithFfmpeg("clip.mov", params);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    }

    // melt: by name, two frames at once through one instance.
    Bytes InMelt(const HostCase& c) {
        std::vector<std::string> args{"clip.mov", "-filter", "frei0r.vornel", "frame_rate=25"};
        if (!c.preset.empty()) args.push_back("preset=" + c.preset);
        for (const auto& [name, value] : c.sliders) args.push_back(name + "=" + Text(value));
        // The negative real_time means that melt drops no frames, which a comparison of the whole
        // clip needs.
        args.insert(args.end(), {"-consumer", "avformat:melt.rgba", "f=rawvideo", "pix_fmt=rgba", "real_time=-2"});
        const auto result = Melt(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadFile("melt.rgba");
    }

    // GStreamer: the element sets every property when it starts.
    Bytes InGstreamer(const HostCase& c) {
        // The clip goes in as raw pixels without a header, so the pipeline has to state the width,
        // height, format and rate.
        WriteFile("clip.rgba", DecodeToRgba("clip.mov"));
        std::vector<std::string> pipeline{"filesrc", "location=clip.rgba", "!", "rawvideoparse",
                                          "width=" + std::to_string(kWidth), "height=" + std::to_string(kHeight),
                                          "format=rgba", "framerate=25/1", "!", "frei0r-filter-vornel",
                                          "frame-rate=25"};
        if (!c.preset.empty()) pipeline.push_back("preset=" + c.preset);
        for (const auto& [name, value] : c.sliders) {
            std::string property = name;
            // GStreamer spells property names with hyphens: color_bleed becomes color-bleed.
            std::replace(property.begin(), property.end(), '_', '-');
            pipeline.push_back(property + "=" + Text(value));
        }
        pipeline.insert(pipeline.end(), {"!", "filesink", "location=gst.rgba"});
        const auto result = GstLaunch(pipeline);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadFile("gst.rgba");
    }

    // Kdenlive: a project as Kdenlive saves it, every parameter of the panel
    // written, the untouched ones at the description's defaults; melt renders it.
    Bytes InKdenlive(const HostCase& c) {
        std::string filter;
        // Starts each value from the description's default and replaces it where the case or the
        // clip's rate says otherwise. As with ffmpeg, the untouched sliders reach the filter at
        // their defaults and must not override the preset.
        for (const KdenliveParameter& p : kdenlive_) {
            std::string value = p.dephault;
            if (p.name == "preset" && !c.preset.empty()) value = c.preset;
            if (p.name == "frame_rate") value = "25";
            for (const auto& [name, moved] : c.sliders) {
                if (name == p.name) value = Text(moved);
            }
            filter += "    <property name=\"" + p.name + "\">" + value + "</property>\n";
        }
        // MLT's in and out points are both inclusive, so five frames run from 0 to 4.
        const std::string last = std::to_string(kFrames - 1);
        const std::string project =
            "<?xml version='1.0' encoding='utf-8'?>\n"
            "<mlt LC_NUMERIC=\"C\" version=\"7.9.0\" root=\"" + dir_.string() + "\" producer=\"main_bin\">\n"
            " <profile description=\"64x48 25fps\" width=\"64\" height=\"48\" progressive=\"1\" "
            "sample_aspect_num=\"1\" sample_aspect_den=\"1\" display_aspect_num=\"4\" display_aspect_den=\"3\" "
            "frame_rate_num=\"25\" frame_rate_den=\"1\" colorspace=\"709\"/>\n"
            " <producer id=\"producer0\" in=\"0\" out=\"" + last + "\">\n"
            "  <property name=\"resource\">clip.mov</property>\n"
            "  <property name=\"mlt_service\">avformat</property>\n"
            "  <property name=\"kdenlive:id\">2</property>\n"
            " </producer>\n"
            " <playlist id=\"main_bin\">\n"
            "  <property name=\"kdenlive:docproperties.version\">1.04</property>\n"
            "  <entry producer=\"producer0\" in=\"0\" out=\"" + last + "\"/>\n"
            " </playlist>\n"
            " <playlist id=\"playlist0\">\n"
            "  <entry producer=\"producer0\" in=\"0\" out=\"" + last + "\">\n"
            "   <filter id=\"filter0\">\n"
            "    <property name=\"mlt_service\">frei0r.vornel</property>\n"
            "    <property name=\"kdenlive_id\">frei0r.vornel</property>\n" + filter +
            "   </filter>\n"
            "  </entry>\n"
            " </playlist>\n"
            " <tractor id=\"tractor0\" in=\"0\" out=\"" + last + "\">\n"
            "  <track producer=\"playlist0\"/>\n"
            " </tractor>\n"
            "</mlt>\n";
        // The project names the clip by a relative path, and its root is the test's folder, where
        // MakeClip put it.
        WriteFile("project.kdenlive", Bytes(project.begin(), project.end()));
        // melt 7.12 now and then (a few runs in a hundred on a busy machine)
        // ends the render of a project file at once, exit 0 and no frame
        // written, or waits for ever for a render that never started; its
        // main thread alone is left. Such a run is stopped after a minute
        // and made again, up to twice.
        for (int attempt = 0;; ++attempt) {
            // Removes what an earlier attempt wrote, so that an empty result can only mean that
            // this run wrote no frames.
            std::filesystem::remove(dir_ / "kdenlive.rgba");
            const auto result = MeltWithin(60, {"project.kdenlive", "-consumer", "avformat:kdenlive.rgba",
                                                "f=rawvideo", "pix_fmt=rgba", "real_time=0"});
            Bytes frames = ReadFile("kdenlive.rgba");
            // Only a run without frames that ended with exit 0 or was stopped by the timeout is
            // made again. A crash or an error code counts at once, as does a run that wrote wrong
            // frames.
            const bool neverStarted = frames.empty() && (result.exitCode == 0 || result.exitCode == kTimedOut);
            // Attempts are 0, 1 and 2; the third is judged as it stands, so a render that still
            // timed out fails the exit check.
            if (!neverStarted || attempt == 2) {
                EXPECT_EQ(result.exitCode, 0) << result.err;
                return frames;
            }
        }
    }
};

// Renders each look once with vornel and holds all four hosts to those bytes, which also makes the
// hosts agree with one another.
TEST_F(EveryHostTest, RendersTheLookVornelRendersForAPresetAndMovedSliders) {
    MakeClip("25");
    // The sliders and settings state the same values in two scales: 0.75 is 150 of 200 and 0.0007
    // is 7 of 10000.
    const HostCase cases[] = {
        {"the defaults", "", {}, {}},
        {"preset 4", "4", {}, {"--preset", "4"}},
        {"a preset by name and two moved sliders", "Televisor CRT", {{"color_bleed", 0.75}, {"seed", 0.0007}},
         {"--preset", "Televisor CRT", "--set", "COLOR_BLEED=150", "--set", "SEED=7"}},
    };
    using Host = Bytes (EveryHostTest::*)(const HostCase&);
    const std::pair<const char*, Host> hosts[] = {
        {"ffmpeg", &EveryHostTest::InFfmpeg},
        {"melt", &EveryHostTest::InMelt},
        {"GStreamer", &EveryHostTest::InGstreamer},
        {"a Kdenlive project rendered by melt", &EveryHostTest::InKdenlive},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes rendered = VornelFrames(kFrames, Frames(1, 25), c.settings);
        // Fatal, because comparing the hosts with an incomplete reference would say nothing about
        // them.
        ASSERT_EQ(rendered.size(), static_cast<std::size_t>(kWidth * kHeight * 4 * kFrames));
        for (const auto& [host, render] : hosts) {
            SCOPED_TRACE(host);
            const Bytes filtered = (this->*render)(c);
            // Not fatal, so that one host's mismatch does not hide the results of those after it.
            EXPECT_EQ(filtered.size(), rendered.size());
            EXPECT_TRUE(filtered == rendered);
        }
    }
}

TEST_F(RealHostTest, FfmpegFramesWithoutUsableTimesAreNamedOnceAndNumberedAsTheyArrive) {
    // The same absurd time for every frame, as ffmpeg passes for clips
    // without timestamps; then the way round that the message gives.
    MakeClip("25");
    // The proper frames 0 to 4 at 25 a second; both runs below must arrive at them, the first by
    // counting arrivals and the second by repaired timestamps.
    const Bytes rendered = VornelFrames(kFrames, Frames(1, 25), {"--preset", "4"});
    // setpts puts every frame at 1e13 seconds, which reaches the filter as 1e16 milliseconds, the
    // number in the message. Passthrough keeps ffmpeg from dropping frames whose timestamps are
    // equal.
    const auto frozen = Ffmpeg({"-i", "clip.mov", "-vf", "setpts=1e13/TB,frei0r=vornel:4|25|1000", "-fps_mode",
                                "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    ASSERT_EQ(frozen.exitCode, 0) << frozen.err;
    EXPECT_EQ(Count(frozen.err, "vornel: the host passed the time 1e+16 (time_scale 1000)"), 1u) << frozen.err;
    EXPECT_TRUE(frozen.out == rendered);
    // The second setpts gives frame N the time N / 25 s, so the filter has usable times again and
    // must stay silent.
    const auto retimed = Ffmpeg({"-i", "clip.mov", "-vf", "setpts=1e13/TB,setpts=N/FRAME_RATE/TB,frei0r=vornel:4|25|1000",
                                 "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    ASSERT_EQ(retimed.exitCode, 0) << retimed.err;
    EXPECT_EQ(retimed.err, "");
    EXPECT_TRUE(retimed.out == rendered);
}

struct BadValue {
    const char* what;
    std::string params;
    std::string said;
    std::string sameAs;  // params that give the same frames
};

TEST_F(RealHostTest, FfmpegGoesOnWithAClearWordAboutBadValues) {
    MakeClip("25");
    // Out of range values go to the nearest end, and the message adds the panel's value: 1.5
    // becomes 1, shown as 200. A value that is not a number keeps the default 0.325, which is 65
    // of 200, and a bad frame rate acts like 0, with frames numbered by milliseconds.
    const BadValue cases[] = {
        {"an unknown preset name", "Cinta nueva|25|1000",
         "vornel: unknown preset 'Cinta nueva', keeping \"VHS clasico\"", "VHS clasico|25|1000"},
        {"a preset number beyond 8", "12|25|1000", "unknown preset '12'", "1|25|1000"},
        {"a slider above 1", "4|25|1000|1|1.5", "vornel: color_bleed 1.5 is outside 0 to 1; using 1 (200)",
         "4|25|1000|1|1"},
        {"a slider below 0", "4|25|1000|-0.2", "vornel: amount -0.2 is outside 0 to 1; using 0 (0)", "4|25|1000|0"},
        {"a slider that is not a number", "4|25|1000|1|nan", "vornel: color_bleed is not a number; keeping 0.325",
         "4|25|1000"},
        {"a frame rate that is not one", "4|25fps|1000", "vornel: frame_rate '25fps' is not a frame rate", "4|0|1000"},
    };
    for (const BadValue& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bad = FilterWithFfmpeg("clip.mov", c.params);
        // A bad value must not stop the render: the message comes with exit code 0 and a full set
        // of frames.
        ASSERT_EQ(bad.exitCode, 0) << bad.err;
        EXPECT_NE(bad.err.find(c.said), std::string::npos) << bad.err;
        const auto good = FilterWithFfmpeg("clip.mov", c.sameAs);
        ASSERT_EQ(good.exitCode, 0) << good.err;
        // Shows that the value named in the message is the one really used, by rendering with it
        // given outright.
        EXPECT_TRUE(bad.out == good.out);
    }
}

// The test keeps no list of bad widths. It finds out by comparing pixels whether ffmpeg sheared
// the frame, and the note must appear in exactly those cases.
TEST_F(RealHostTest, TheSizeNoteNamesExactlyTheWidthsFfmpegShears) {
    // At amount 0 the filter passes an opaque frame through, so ffmpeg's
    // output equals its input unless ffmpeg handed over padded rows.
    for (const int width : {8, 16, 24, 30, 40, 48, 64, 328, 1080}) {
        SCOPED_TRACE(width);
        constexpr int kRows = 3;
        Bytes frame = StraightTestFrame(width, kRows, 0);
        // Made opaque because even at amount 0 the trip through premultiplied colour changes
        // pixels with partial alpha, which would be taken for shearing.
        for (std::size_t alpha = 3; alpha < frame.size(); alpha += 4) frame[alpha] = 255;
        WritePng("card.png", frame, width, kRows);
        // Preset 1, no frame rate, time in milliseconds, amount 0.
        const auto result = FilterWithFfmpeg("card.png", "1|0|1000|0");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const bool sheared = result.out != frame;
        const bool named = result.err.find("ffmpeg pads the rows") != std::string::npos;
        // Fails both ways: for a sheared frame without a note and for a note on a frame that came
        // through whole.
        EXPECT_EQ(named, sheared) << result.err;
        if (!named) continue;
        // The note's way round it: ffmpeg's rows are whole at the padded width.
        const std::size_t from = result.err.find("-vf \"") + 5;
        const std::string chain = result.err.substr(from, result.err.find('"', from) - from);
        std::string filters = chain;
        // Puts real parameters in place of the ten characters vornel:... of the quoted chain. If
        // the note lost that placeholder, replace would throw and the test would fail.
        filters.replace(filters.find("vornel:..."), 10, "filter_name=vornel:filter_params=1|0|1000|0");
        const auto padded = Ffmpeg({"-i", "card.png", "-vf", filters, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
        ASSERT_EQ(padded.exitCode, 0) << padded.err;
        // Equal to the original frame, so the suggested chain must also bring the padded picture
        // back to its first width.
        EXPECT_TRUE(padded.out == frame) << chain;
    }
}

TEST_F(RealHostTest, MeltGoesOnWithAClearWordAboutBadValues) {
    MakeClip("25");
    // line_count=5 lies outside the stored 0 to 1 although the panel shows lines, so it becomes 1,
    // which is 1080 lines.
    const auto result = Melt({"clip.mov", "-filter", "frei0r.vornel", "preset=Cinta nueva", "frame_rate=25",
                              "line_count=5", "-consumer", "avformat:melt.rgba", "f=rawvideo", "pix_fmt=rgba",
                              "real_time=0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Once for each instance (melt makes two here), though melt sets every
    // parameter before every one of the five frames.
    for (const char* said : {"vornel: unknown preset 'Cinta nueva'", "vornel: line_count 5 is outside 0 to 1; using 1 (1080)"}) {
        EXPECT_GE(Count(result.err, said), 1u) << result.err;
        EXPECT_LE(Count(result.err, said), 2u) << result.err;
    }
    const Bytes filtered = ReadFile("melt.rgba");
    // The unknown preset leaves the default one in force, so the reference sets nothing but the
    // line count.
    EXPECT_TRUE(filtered == VornelFrames(kFrames, Frames(1, 25), {"--set", "LINE_COUNT=1080"}));
}

TEST_F(RealHostTest, CmakeInstallPutsTheFilterWhereFrei0rHostsLook) {
    // The prefix is the test's own folder, so the install touches nothing else on the system.
    const auto installed = tool_test::RunProgram({VORNEL_CMAKE, "--install", VORNEL_BUILD_DIR, "--prefix", dir_.string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ASSERT_TRUE(Exists("lib/frei0r-1/vornel.so"));
    EXPECT_TRUE(Exists("share/kdenlive/effects/frei0r_vornel.xml"));
    ASSERT_TRUE(Exists("bin/vornel"));

    // ffmpeg finds the installed copy as it finds the build tree's.
    MakeClip("25");
    tool_test::RunOptions options;
    options.workingDirectory = dir_.string();
    options.environment = HostEnvironment();
    // Replaces the last entry, which HostEnvironment makes FREI0R_PATH. If another variable were
    // added after it, this line would overwrite that one and ffmpeg would load the build tree's
    // filter.
    options.environment.back() = "FREI0R_PATH=" + PathOf("lib/frei0r-1");
    // Calls RunProgram directly because the Ffmpeg helper builds its own environment, with the
    // build tree's folder in it.
    const auto filtered = tool_test::RunProgram(
        {VORNEL_FFMPEG_PROGRAM, "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "clip.mov", "-vf", "frei0r=vornel:7|25|1000",
         "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
        options);
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    // The inputs and the clip come from the same MakeClip call, so equal frames show that the
    // installed filter loads and renders preset 7.
    EXPECT_TRUE(filtered.out == VornelFrames(kFrames, Frames(1, 25), {"--preset", "7"}));
}

}  // namespace
