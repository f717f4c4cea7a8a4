/*
 * Checks the X11 key tables. Desktop key codes translate to keysyms and back, hotkey modifiers
 * become X modifier masks, and held keys or an X modifier state become desktop modifier flags.
 */
#include "platform/desktop/HotKeys.h"
#include "platform/desktop/Input.h"
#include "platform/x11/X11KeyMap.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

namespace mod = desktop::modifier;
namespace keys = x11::keys;
using x11::flagsOfHeldKeys;

TEST(X11KeyTables, NamedKeysAndKeysymsTranslateBothWaysAndFnIsRightCtrl)
{
    EXPECT_EQ(keys::keysymOf(desktop::key::escape), xcb_keysym_t{XK_Escape});
    EXPECT_EQ(keys::keysymOf(desktop::key::command), xcb_keysym_t{XK_Super_L});
    EXPECT_EQ(keys::keysymOf(desktop::key::rightOption), xcb_keysym_t{XK_Alt_R});
    // fn is Right Ctrl; right ⌃ has no key of its own, so Right Ctrl reads back as fn.
    EXPECT_EQ(keys::keysymOf(desktop::key::function), xcb_keysym_t{XK_Control_R});
    EXPECT_EQ(keys::keysymOf(desktop::key::rightControl), std::nullopt);
    // Right Ctrl reads back as function, not as rightControl.
    EXPECT_EQ(keys::keyCodeOf(XK_Control_R), desktop::key::function);
    // Every key of the table reads back as itself.
    for (int code = 0; code < 128; ++code)
        if (const auto keysym = keys::keysymOf(code)) {
            // Only codes 0..127 that have a keysym must round-trip, so rightControl, which has
            // none, is skipped.
            EXPECT_EQ(keys::keyCodeOf(*keysym), code) << code;
        }
    // A keysym outside the table gives nullopt.
    EXPECT_EQ(keys::keyCodeOf(XK_Num_Lock), std::nullopt);
}

TEST(X11KeyTables, ModifiersMapOntoTheXMasksAndTheHeldKeysFlags)
{
    namespace hk = desktop::hotkeyModifier;
    // Option maps to Mod1 and command to Mod4.
    EXPECT_EQ(keys::modifierMask(hk::option | hk::command), XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
    EXPECT_EQ(keys::modifierMask(hk::control | hk::shift), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(keys::modifierMask(0), 0);

    EXPECT_EQ(keys::modifierKeyFlags(desktop::key::function), mod::function);
    // A right-hand modifier key sets both the general flag and its side's flag.
    EXPECT_EQ(keys::modifierKeyFlags(desktop::key::rightCommand), mod::command | mod::rightCommand);
    EXPECT_EQ(keys::modifierKeyFlags(desktop::key::p), 0u);
    // Plain option counts as the left option.
    EXPECT_EQ(flagsOfHeldKeys({desktop::key::option, desktop::key::function}),
              mod::option | mod::leftOption | mod::function);
    EXPECT_EQ(flagsOfHeldKeys({}), 0u);
    // Mod2 has no desktop flag and is dropped.
    EXPECT_EQ(keys::flagsOfState(XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_2), mod::option | mod::command);
    EXPECT_EQ(keys::flagsOfState(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT),
              mod::capsLock | mod::control | mod::shift);
}

}  // namespace
