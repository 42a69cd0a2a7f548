/*
 * Drives the keyboard logic through its public calls and compares what reaches the recording
 * desktop with exact lists. Whole lists are compared, so an extra, missing or reordered event or
 * request fails a case just as a wrong one does. Tables of named cases feed the parameterised
 * tests, and single tests cover behaviour that needs its own order of calls. Where a case needs a
 * target window first, it is set up through the logic itself and the requests this causes are
 * cleared before the step under test.
 */
#include "keyboard/KeyboardLogic.h"
#include "keyboard/KeyboardTexts.h"
#include "tests/keyboard/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace tovan {
namespace {

using testing::RecordingDesktop;

// A started keyboard on the recording desktop, with the start-up requests cleared.
struct Keyboard {
  // Caps Lock and the foreground window must be set before initialise(), because the logic's Caps
  // latch and start window are expected to reflect the state at start-up. Tests of the start-up
  // requests themselves cannot use this helper, since it clears them.
  explicit Keyboard(bool capsLock = false, WindowId foreground = 0) {
    desktop.capsLock = capsLock;
    desktop.foreground = foreground;
    logic = std::make_unique<KeyboardLogic>(desktop, desktop);
    logic->initialise();
    desktop.requests.clear();
  }
  // Declared before the logic that works on it, so it is destroyed after it.
  RecordingDesktop desktop;
  std::unique_ptr<KeyboardLogic> logic;
};

constexpr int shiftKey = key_controls::shift;

// One run of the keyboard: keys already held physically, then the controls touched in order. The
// expected events cover the whole run, not just the last touch, and the latch is checked once at
// the end.
struct SequenceCase {
  const char *name;
  bool capsLock;
  std::vector<SpecialKey> held;
  std::vector<int> touched;
  const char *events;
  const char *typed;
  bool shiftLatchAfter;
};

class KeySequences : public ::testing::TestWithParam<SequenceCase> {};

// Checks events and text separately, because the same events type different text depending on Caps
// Lock: "A↓ A↑" gives "a" or "A".
TEST_P(KeySequences, SendTheExactEventsAndTypeTheText) {
  const SequenceCase &c = GetParam();
  Keyboard keyboard(c.capsLock);
  for (SpecialKey key : c.held)
    keyboard.desktop.hold(key);
  for (int control : c.touched)
    keyboard.logic->command(control);
  EXPECT_EQ(keyboard.desktop.eventText(), c.events);
  EXPECT_EQ(keyboard.desktop.typed, c.typed);
  EXPECT_EQ(keyboard.logic->shiftLatched(), c.shiftLatchAfter);
}

// Letters appear as capitals because events name keys, not characters; without Shift or Caps Lock
// they type lower case. Only ':' needs Shift. Its second Shift↑ finds the key already up on the
// recording desktop and changes nothing.
const char *const httpEvents = "H↓ H↑ T↓ T↑ T↓ T↑ P↓ P↑ Shift↓ ;↓ ;↑ Shift↑ Shift↑ /↓ /↑ /↓ /↑ W↓ W↑ W↓ W↑ W↓ W↑ .↓ .↑";

// The Shift latch stays on after a character, so 1001 and 1002 give "!@", each wrapped in its own
// Shift. Controls such as 1052 bring Shift themselves and leave the latch off, while 1054 types
// "-" even when the latch is on. A physically held Shift or Ctrl applies to the first character
// and is then released: with Shift held, 1026 and 1031 give "As". With Ctrl held, the first key is
// a shortcut and types nothing, leaving "s". If Shift is already held, the latch sends no further
// Shift↓.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySequences,
    ::testing::Values(
        SequenceCase{"LetterPlain", false, {}, {1026}, "A↓ A↑", "a", false},
        SequenceCase{"LetterCapsLatch", true, {}, {1026}, "A↓ A↑", "A", false},
        SequenceCase{"LetterShiftLatch", false, {}, {shiftKey, 1026}, "Shift↓ A↓ A↑ Shift↑ Shift↑", "A", true},
        SequenceCase{"LetterCapsAndShiftLatch", true, {}, {shiftKey, 1026}, "Shift↓ A↓ A↑ Shift↑ Shift↑", "a", true},
        SequenceCase{"DigitPlain", false, {}, {1001}, "1↓ 1↑", "1", false},
        SequenceCase{"DigitShiftLatchStaysOn", false, {}, {shiftKey, 1001, 1002},
                     "Shift↓ 1↓ 1↑ Shift↑ Shift↑ Shift↓ 2↓ 2↑ Shift↑ Shift↑", "!@", true},
        SequenceCase{"BracketShiftLatch", false, {}, {shiftKey, 1024, 1025}, "Shift↓ [↓ [↑ Shift↑ Shift↑ Shift↓ ]↓ ]↑ Shift↑ Shift↑", "{}", true},
        SequenceCase{"SemicolonAndGraveShiftLatch", false, {}, {shiftKey, 1039, 1027},
                     "Shift↓ ;↓ ;↑ Shift↑ Shift↑ Shift↓ `↓ `↑ Shift↑ Shift↑", ":~", true},
        SequenceCase{"SlashPlain", false, {}, {1050}, "/↓ /↑", "/", false},
        SequenceCase{"SlashShiftLatch", false, {}, {shiftKey, 1050}, "Shift↓ /↓ /↑ Shift↑ Shift↑", "?", true},
        SequenceCase{"BackslashPlain", false, {}, {1051}, "\\↓ \\↑", "\\", false},
        SequenceCase{"BackslashShiftLatch", false, {}, {shiftKey, 1051}, "Shift↓ \\↓ \\↑ Shift↑ Shift↑", "|", true},
        SequenceCase{"CommaAndStopShiftLatch", false, {}, {shiftKey, 1048, 1049}, "Shift↓ ,↓ ,↑ Shift↑ Shift↑ Shift↓ .↓ .↑ Shift↑ Shift↑", "<>", true},
        SequenceCase{"RowFiveAt", false, {}, {1052}, "Shift↓ 2↓ 2↑ Shift↑ Shift↑", "@", false},
        SequenceCase{"RowFivePlus", false, {}, {1058}, "Shift↓ =↓ =↑ Shift↑ Shift↑", "+", false},
        SequenceCase{"RowFiveLessThan", false, {}, {1060}, "Shift↓ ,↓ ,↑ Shift↑ Shift↑", "<", false},
        SequenceCase{"RowFiveGreaterThan", false, {}, {1061}, "Shift↓ .↓ .↑ Shift↑ Shift↑", ">", false},
        SequenceCase{"RowFiveQuestionMark", false, {}, {1062}, "Shift↓ /↓ /↑ Shift↑ Shift↑", "?", false},
        SequenceCase{"RowFiveMinusIgnoresShiftLatch", false, {}, {shiftKey, 1054}, "-↓ -↑", "-", true},
        SequenceCase{"RowFiveEqualsIgnoresShiftLatch", false, {}, {shiftKey, 1057}, "=↓ =↑", "=", true},
        SequenceCase{"SpaceBar", false, {}, {1056}, "Space↓ Space↑", " ", false},
        SequenceCase{"Http", false, {}, {1063}, httpEvents, "http://www.", false},
        SequenceCase{"HttpWithShiftLatch", false, {}, {shiftKey, 1063}, httpEvents, "http://www.", true},
        SequenceCase{"Backspace", false, {}, {1026, 1029}, "A↓ A↑ Back↓ Back↑", "", false},
        SequenceCase{"Tab", false, {}, {1028}, "Tab↓ Tab↑", "\t", false},
        SequenceCase{"Enter", false, {}, {1055}, "Enter↓ Enter↑", "\n", false},
        SequenceCase{"CapsKeyTogglesCapsLock", false, {}, {1030, 1026}, "Caps↓ Caps↑ A↓ A↑", "A", false},
        SequenceCase{"ShiftKeySendsNothing", false, {}, {shiftKey}, "", "", true},
        SequenceCase{"ShiftKeyTwiceTurnsTheLatchOff", false, {}, {shiftKey, shiftKey, 1026}, "A↓ A↑", "a", false},
        SequenceCase{"TwoReleasesTypeTwice", false, {}, {1026, 1026}, "A↓ A↑ A↓ A↑", "aa", false},
        SequenceCase{"PhysicalShiftLetGoAfterTheCharacter", false, {SpecialKey::Shift}, {1026, 1031},
                     "A↓ A↑ Shift↑ S↓ S↑", "As", false},
        SequenceCase{"PhysicalCtrlLetGoAfterTheCharacter", false, {SpecialKey::Control}, {1026, 1031},
                     "A↓ A↑ Ctrl↑ S↓ S↑", "s", false},
        SequenceCase{"PhysicalShiftAndCtrl", false, {SpecialKey::Shift, SpecialKey::Control}, {1026},
                     "A↓ A↑ Shift↑ Ctrl↑", "", false},
        SequenceCase{"PhysicalShiftWithShiftLatchSendsNoSecondShiftDown", false, {SpecialKey::Shift},
                     {shiftKey, 1026}, "A↓ A↑ Shift↑ Shift↑", "A", true}),
    [](const ::testing::TestParamInfo<SequenceCase> &info) { return std::string(info.param.name); });

// The latch starts on because the system's Caps Lock is on, and control 1030 turns it off.
// Touching Shift and a letter afterwards must leave it off.
TEST(KeyboardLatches, CapsLatchFollowsTheSystemAtStartAndOnlyTheCapsKeyFlipsIt) {
  Keyboard keyboard(true);
  EXPECT_TRUE(keyboard.logic->capsLatched());
  EXPECT_FALSE(keyboard.logic->shiftLatched());
  keyboard.logic->command(1030);
  EXPECT_FALSE(keyboard.logic->capsLatched());
  keyboard.logic->command(shiftKey);
  keyboard.logic->command(1026);
  EXPECT_FALSE(keyboard.logic->capsLatched());
}

TEST(KeyboardLatches, LettersFollowThePhysicalCapsLockEvenWhenTheLatchDisagrees) {
  Keyboard keyboard(false);
  // Changes the lock without an event, so the logic gets no command that would flip its latch. It
  // still sends a bare "A" press, and the desktop's own lock makes it a capital.
  keyboard.desktop.capsLock = true;  // Caps Lock pressed on the real keyboard
  keyboard.logic->command(1026);
  EXPECT_FALSE(keyboard.logic->capsLatched());
  EXPECT_EQ(keyboard.desktop.typed, "A");
}

TEST(KeyboardLatches, UnknownControlSendsNothing) {
  Keyboard keyboard;
  // 1013 lies between numbers other tests use for keys, and 4242 far above them, so both a gap and
  // a distant value are tried.
  keyboard.logic->command(1013);
  keyboard.logic->command(4242);
  EXPECT_TRUE(keyboard.desktop.events.empty());
}

// Holds the placement values present at start, where an absent name reads as 0, and the move
// request they must lead to.
struct PlacementCase {
  const char *name;
  std::map<std::string, std::int32_t> values;
  const char *move;
};

class KeyboardPlacementAtStart : public ::testing::TestWithParam<PlacementCase> {};

// Fixes the full start-up order: topmost first, then the move, then timer 4 with 500 milliseconds.
// The desktop is built by hand so that these requests are still there to compare.
TEST_P(KeyboardPlacementAtStart, PlacesTheWindowByTheGapsToTheRightAndBottomEdges) {
  RecordingDesktop desktop;
  desktop.placement = GetParam().values;
  KeyboardLogic logic(desktop, desktop);
  logic.initialise();
  EXPECT_EQ(desktop.requests, (std::vector<std::string>{"topmost", GetParam().move, "start timer 4 500"}));
}

// The display is 1024x768 and the window 509x233, which leaves 515 and 535. Gaps of 100 and 50
// give 415,485, and negative gaps push the window past the edge: 515 + 10 = 525. If either value
// is 0 or absent, both are ignored and the position is 490,453. In the extreme case 515 +
// 2147483648 does not fit 32 bits, so x stops at 2147483647, while 535 - 2147483647 = -2147483112
// still fits.
INSTANTIATE_TEST_SUITE_P(
    Values, KeyboardPlacementAtStart,
    ::testing::Values(PlacementCase{"BothSet", {{"KeyboardXPos", 100}, {"KeyboardYPos", 50}}, "move 415,485"},
                      PlacementCase{"NoneSet", {}, "move 490,453"},
                      PlacementCase{"BothZero", {{"KeyboardXPos", 0}, {"KeyboardYPos", 0}}, "move 490,453"},
                      PlacementCase{"OnlyX", {{"KeyboardXPos", 100}}, "move 490,453"},
                      PlacementCase{"OnlyY", {{"KeyboardYPos", 50}}, "move 490,453"},
                      PlacementCase{"XZero", {{"KeyboardXPos", 0}, {"KeyboardYPos", 50}}, "move 490,453"},
                      PlacementCase{"Negative", {{"KeyboardXPos", -10}, {"KeyboardYPos", -20}}, "move 525,555"},
                      PlacementCase{"Extreme", {{"KeyboardXPos", INT32_MIN}, {"KeyboardYPos", INT32_MAX}},
                                    "move 2147483647,-2147483112"}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return std::string(info.param.name); });

// The check is static and runs before any keyboard logic exists. The claim must be the only
// request, so a refused start shows no message and moves no window.
TEST(KeyboardStart, SecondStartEndsSilently) {
  RecordingDesktop desktop;
  desktop.anotherInstanceRuns = true;
  EXPECT_FALSE(KeyboardLogic::mayStart(desktop));
  EXPECT_EQ(desktop.requests, std::vector<std::string>{"claim"});
  EXPECT_TRUE(desktop.events.empty());
}

TEST(KeyboardStart, FirstStartGoesOn) {
  RecordingDesktop desktop;
  EXPECT_TRUE(KeyboardLogic::mayStart(desktop));
}

TEST(KeyboardStart, HandsTheFocusBackToTheStartWindowOnce) {
  Keyboard keyboard(false, 42);
  // The foreground moves on to 7 after the start, yet the timer must still switch to 42, the
  // window remembered at start-up. Stopping timer 4 in the same call is what makes the hand-back
  // happen once.
  keyboard.desktop.foreground = 7;
  EXPECT_EQ(keyboard.logic->startWindow(), 42u);
  keyboard.logic->Timer4Timer();
  EXPECT_EQ(keyboard.desktop.requests, (std::vector<std::string>{"switch 42", "stop timer 4"}));
}

// The foreground was 0 at start, so there is no window to return to. The empty list means that not
// even a stop request for timer 4 is expected.
TEST(KeyboardStart, WithoutStartWindowTheHandBackDoesNothing) {
  Keyboard keyboard;
  keyboard.logic->Timer4Timer();
  EXPECT_TRUE(keyboard.desktop.requests.empty());
}

// Describes the desktop before and after one message. The window maps and the broken set apply to
// that message only, not to the earlier one that sets up the previous target.
struct TrackingCase {
  const char *name;
  WindowId previousTarget;  // made the target first, 0 for none
  bool previousStillExists;
  WindowId foreground;
  std::map<WindowId, WindowId> children;
  std::map<WindowId, std::string> classes;
  std::set<WindowId> broken;
  WindowId targetAfter;
  std::vector<std::string> requests;
};

class KeyboardTracking : public ::testing::TestWithParam<TrackingCase> {};

TEST_P(KeyboardTracking, FollowsTheForegroundWindowOfOtherPrograms) {
  const TrackingCase &c = GetParam();
  Keyboard keyboard;
  RecordingDesktop &desktop = keyboard.desktop;
  if (c.previousTarget != 0) {
    desktop.windows.insert(c.previousTarget);
    desktop.foreground = c.previousTarget;
    // The previous target is adopted through an ordinary message, so the logic really is attached
    // to its thread. Erasing the window afterwards imitates a program that closed in the meantime.
    keyboard.logic->beforeMessage(false);
    if (!c.previousStillExists)
      desktop.windows.erase(c.previousTarget);
    desktop.requests.clear();
  }
  desktop.foreground = c.foreground;
  desktop.windows.insert(c.foreground);
  desktop.children = c.children;
  desktop.classes = c.classes;
  desktop.brokenWindows = c.broken;
  // False lets the message go on; the Escape test below expects true for a dropped one.
  EXPECT_FALSE(keyboard.logic->beforeMessage(false));
  EXPECT_EQ(keyboard.logic->targetWindow(), c.targetAfter);
  EXPECT_EQ(desktop.requests, c.requests);
}

// Built with the same "message " prefix that showMessage() puts before the text it records.
const std::string searchFailed = std::string("message ") + keyboard_texts::webViewSearchFailed;

// Thread numbers are ten times the window, so moving from 10 to 20 gives "detach 100" and then
// "attach 200"; a vanished old target gets no detach. The keyboard's own window and 0 never
// replace the target. For the web view the chain 30, 31, 32 stops at 32, whose class matches
// regardless of case: the target remains 30 but input is attached to thread 320. Only descendants
// are searched, so a matching class on 30 itself changes nothing. If the search throws at 31, a
// message is shown and the foreground window's own thread is used.
INSTANTIATE_TEST_SUITE_P(
    Windows, KeyboardTracking,
    ::testing::Values(
        TrackingCase{"FirstTarget", 0, false, 10, {}, {}, {}, 10, {"attach 100"}},
        TrackingCase{"NoForeground", 0, false, 0, {}, {}, {}, 0, {}},
        TrackingCase{"KeyboardItself", 0, false, RecordingDesktop::keyboardWindow, {}, {}, {}, 0, {}},
        TrackingCase{"SameTarget", 10, true, 10, {}, {}, {}, 10, {}},
        TrackingCase{"NewTargetDetachesTheOldOne", 10, true, 20, {}, {}, {}, 20, {"detach 100", "attach 200"}},
        TrackingCase{"OldTargetGone", 10, false, 20, {}, {}, {}, 20, {"attach 200"}},
        TrackingCase{"KeyboardKeepsTheTarget", 10, true, RecordingDesktop::keyboardWindow, {}, {}, {}, 10, {}},
        TrackingCase{"EmbeddedWebView", 0, false, 30, {{30, 31}, {31, 32}, {32, 33}},
                     {{32, "internet explorer_SERVER"}}, {}, 30, {"attach 320"}},
        TrackingCase{"ForegroundItselfIsNotSearched", 0, false, 30, {{30, 31}},
                     {{30, "Internet Explorer_Server"}}, {}, 30, {"attach 300"}},
        TrackingCase{"ChainEndsWithoutWebView", 0, false, 30, {{30, 31}, {31, 32}}, {}, {}, 30, {"attach 300"}},
        TrackingCase{"SearchFails", 0, false, 30, {{30, 31}}, {}, {31}, 30, {searchFailed, "attach 300"}}),
    [](const ::testing::TestParamInfo<TrackingCase> &info) { return std::string(info.param.name); });

// Window 10 would become the target on an ordinary message. The target staying 0 shows that the
// key is dropped before the foreground is looked at.
TEST(KeyboardTracking, EscapeKeyDownIsDroppedBeforeAnythingElse) {
  Keyboard keyboard;
  keyboard.desktop.foreground = 10;
  EXPECT_TRUE(keyboard.logic->beforeMessage(true));
  EXPECT_EQ(keyboard.logic->targetWindow(), 0u);
}

// Separates having had a target from that window still existing, since the two lead to different
// paths with the same empty result.
struct FocusCase {
  const char *name;
  bool withTarget;
  bool targetExists;
  WindowId foregroundNow;
  std::vector<std::string> requests;
};

class KeyboardFocus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(KeyboardFocus, ReturnsTheFocusToTheTargetAfterABackgroundReleaseOrWheel) {
  const FocusCase &c = GetParam();
  Keyboard keyboard;
  if (c.withTarget) {
    keyboard.desktop.windows.insert(10);
    keyboard.desktop.foreground = 10;
    // Makes window 10 the target first; erasing it afterwards leaves the logic with a target that
    // no longer exists.
    keyboard.logic->beforeMessage(false);
    keyboard.desktop.requests.clear();
    if (!c.targetExists)
      keyboard.desktop.windows.erase(10);
  }
  keyboard.desktop.foreground = c.foregroundNow;
  keyboard.logic->returnFocus();
  EXPECT_EQ(keyboard.desktop.requests, c.requests);
}

// The target is brought to the front before it gets the focus, and nothing is sent if it is
// already there. A foreground of 0 counts as "not in front".
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardFocus,
    ::testing::Values(FocusCase{"TargetNotInFront", true, true, RecordingDesktop::keyboardWindow,
                                {"foreground 10", "focus 10"}},
                      FocusCase{"NoForeground", true, true, 0, {"foreground 10", "focus 10"}},
                      FocusCase{"TargetAlreadyInFront", true, true, 10, {}},
                      FocusCase{"TargetGone", true, false, 0, {}},
                      FocusCase{"NoTarget", false, false, 0, {}}),
    [](const ::testing::TestParamInfo<FocusCase> &info) { return std::string(info.param.name); });

// Activation differs from returnFocus() in two ways: it asks for the foreground even though window
// 10 is already there, and it sends no focus request. Without a target it does nothing.
TEST(KeyboardFocus, ActivationPutsTheTargetBackInFront) {
  Keyboard keyboard;
  keyboard.logic->activated();
  EXPECT_TRUE(keyboard.desktop.requests.empty());
  keyboard.desktop.windows.insert(10);
  keyboard.desktop.foreground = 10;
  keyboard.logic->beforeMessage(false);
  keyboard.desktop.requests.clear();
  keyboard.logic->activated();
  EXPECT_EQ(keyboard.desktop.requests, std::vector<std::string>{"foreground 10"});
}

// The input method flag describes the foreground window before the control is touched; events and
// requests are what that single touch must cause.
struct InputMethodCase {
  const char *name;
  bool inputMethod;
  int control;
  const char *events;
  std::vector<std::string> requests;
};

class KeyboardInputMethod : public ::testing::TestWithParam<InputMethodCase> {};

TEST_P(KeyboardInputMethod, SwitchesWithScanCodedShortcuts) {
  const InputMethodCase &c = GetParam();
  Keyboard keyboard;
  keyboard.desktop.inputMethod = c.inputMethod;
  keyboard.logic->command(c.control);
  EXPECT_EQ(keyboard.desktop.eventText(), c.events);
  EXPECT_EQ(keyboard.desktop.requests, c.requests);
  // Still English right after control 1065 too, because the label changes only when timer 1 fires.
  EXPECT_EQ(keyboard.logic->inputMethodLabel(), keyboard_texts::englishLayout);
}

// The English control sends Ctrl+Space only while an input method is in use. The Chinese control
// sends Ctrl+Shift either way and starts timer 1 for 500 milliseconds. Ctrl goes down first and
// comes up last, so it encloses the other key.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardInputMethod,
    ::testing::Values(
        InputMethodCase{"EnglishWithInputMethod", true, 1064, "Ctrl↓:29 Space↓:57 Space↑:57 Ctrl↑:29", {}},
        InputMethodCase{"EnglishWithoutInputMethod", false, 1064, "", {}},
        InputMethodCase{"ChineseWithInputMethod", true, 1065, "Ctrl↓:29 Shift↓:42 Shift↑:42 Ctrl↑:29",
                        {"start timer 1 500"}},
        InputMethodCase{"ChineseWithoutInputMethod", false, 1065, "Ctrl↓:29 Shift↓:42 Shift↑:42 Ctrl↑:29",
                        {"start timer 1 500"}}),
    [](const ::testing::TestParamInfo<InputMethodCase> &info) { return std::string(info.param.name); });

TEST(KeyboardInputMethod, LabelShowsTheInputMethodOnceTimerOneFires) {
  Keyboard keyboard;
  keyboard.desktop.inputMethod = true;
  keyboard.logic->command(1065);
  // Called by hand in place of waiting for the timer. It reads the name from the system and stops
  // itself, whereas control 1064 puts the English label back at once, without a timer.
  keyboard.logic->Timer1Timer();
  EXPECT_EQ(keyboard.logic->inputMethodLabel(), keyboard.desktop.inputMethodName);
  EXPECT_EQ(keyboard.desktop.requests.back(), "stop timer 1");
  keyboard.logic->command(1064);
  EXPECT_EQ(keyboard.logic->inputMethodLabel(), keyboard_texts::englishLayout);
}

// The timer asks again whether an input method is in use, so touching the Chinese control alone is
// not enough to change the label.
TEST(KeyboardInputMethod, WithoutInputMethodTheLabelStaysEnglish) {
  Keyboard keyboard;
  keyboard.logic->command(1065);
  keyboard.logic->Timer1Timer();
  EXPECT_EQ(keyboard.logic->inputMethodLabel(), keyboard_texts::englishLayout);
}

TEST(KeyboardInputMethod, LongNamesAreCutAt255BytesOnACharacterBoundary) {
  Keyboard keyboard;
  keyboard.desktop.inputMethod = true;
  keyboard.desktop.inputMethodName = "x" + std::string(100, 'a');
  for (int i = 0; i < 60; ++i)
    keyboard.desktop.inputMethodName += "拼";  // three bytes each: the limit falls inside one
  keyboard.logic->Timer1Timer();
  const std::string &label = keyboard.logic->inputMethodLabel();
  // The name is 101 + 60 * 3 = 281 bytes. Of the 255 allowed, 154 remain after the first 101,
  // which hold 51 whole characters (153 bytes) and one spare byte. The label therefore ends at 254
  // bytes instead of splitting a character.
  EXPECT_EQ(label.size(), 101u + 3 * 51);
  EXPECT_EQ(label, keyboard.desktop.inputMethodName.substr(0, label.size()));
}

// Closing sends the same Ctrl+Space events as the English control does while an input method is in
// use.
TEST(KeyboardInputMethod, ClosingSwitchesTheInputMethodOff) {
  Keyboard keyboard;
  keyboard.desktop.inputMethod = true;
  keyboard.logic->closing();
  EXPECT_EQ(keyboard.desktop.eventText(), "Ctrl↓:29 Space↓:57 Space↑:57 Ctrl↑:29");
}

}  // namespace
}  // namespace tovan
