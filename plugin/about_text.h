// The text the host shows for the effect's About command.
#pragma once

inline constexpr char kAboutText[] =
    "Vornel Plugin v0.1 (Pelmar) - the look of analog videotape on a CRT television set.";

static_assert(sizeof kAboutText == 84, "83 characters and the terminating zero");
