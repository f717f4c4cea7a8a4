/*
 * Reads and writes the mini windows' defaults (frame rate, picture opacity, size multiplier,
 * corner and default screen) through the settings table entries imported above. Getters convert
 * the stored value to the type callers use; setters only write, and the corner has no setter here.
 */
#include "panels/rules/PanelDefaults.h"

#include "platform/defaults/SettingsTable.h"

namespace panels::PanelDefaults {

using defaults::setting::pipDefaultScreen;
using defaults::setting::pipDefaultSizeMultiplier;
using defaults::setting::pipFrameRate;
using defaults::setting::pipOpacity;
using defaults::setting::pipWindowCorner;

// The cast in corner() relies on the setting's fallback and range lining up with these
// WindowCorner values; reordering the enum breaks the build here.
static_assert(pipWindowCorner.fallback == static_cast<int>(panels::WindowCorner::topRight) &&
              pipWindowCorner.low == static_cast<int>(panels::WindowCorner::topRight) &&
              pipWindowCorner.high == static_cast<int>(panels::WindowCorner::bottomLeft));

int defaultFrameRate() { return static_cast<int>(pipFrameRate.value()); }

double opacity() { return pipOpacity.value(); }

double defaultSizeMultiplier() { return pipDefaultSizeMultiplier.value(); }

panels::WindowCorner corner() { return static_cast<panels::WindowCorner>(pipWindowCorner.value()); }

// Gives stored() instead of value(), so the caller gets the optional form of the setting.
std::optional<long long> defaultScreenChoice() { return pipDefaultScreen.stored(); }

void setDefaultFrameRate(int fps) { pipFrameRate.write(fps); }

void setOpacity(double value) { pipOpacity.write(value); }

void setDefaultSizeMultiplier(double multiplier) { pipDefaultSizeMultiplier.write(multiplier); }

}  // namespace panels::PanelDefaults
