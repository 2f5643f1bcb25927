#pragma once

// The names and defaults of what the window keeps in the settings store.

#include <string>

#include "platform/Settings.h"

namespace korvane::profile {

inline constexpr const char* kSection = "Option";
inline constexpr const char* kOutputFolder = "output_folder";
inline constexpr const char* kOutputCutFile = "output_cut_file";
inline constexpr const char* kHomepage = "homepage";
// Whether cut pieces share the source's disk blocks on file systems that can: "1" on, anything
// else off.
inline constexpr const char* kShareExtents = "share_extents";
// Whether the box that tells of silent playback (no sound output) stays away: "1" when the user
// asked not to see it again, anything else shows it once a run.
inline constexpr const char* kHideNoSoundOutput = "hide_no_sound_output";
// Whether new marks go to the nearest zero crossing: "1" on, anything else off.
inline constexpr const char* kSnapNewMarks = "snap_new_marks";

inline constexpr const char* kDefaultHomepage = "https://korvane.morrowlake.org/";

}  // namespace korvane::profile

namespace korvane {

// The web address that the Homepage button opens and the About box shows.
inline std::string HomepageAddress(SettingsStore& settings) {
    return settings.GetProfileString(profile::kSection, profile::kHomepage,
                                     profile::kDefaultHomepage);
}

}  // namespace korvane
