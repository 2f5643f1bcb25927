// Walks the accessible tree of a running main window over AT-SPI, as a screen reader does, and
// checks every control of its template: the role and the name it is announced with, whether it
// takes the focus, the action it offers, and for the fields the text a screen reader reads out.
// Then chooses each mode through its radio's Toggle action and checks that the mode's controls
// show.
//
//   korvane_atspi_check --pid PID [--timeout SECONDS] [--journey FOLDER]
//
// With --journey, then does the whole journey of a screen reader's user through AT-SPI alone: a
// WAV made in FOLDER opened through the file chooser, marks added, By marks cut into FOLDER, and
// the pieces checked (see CheckJourney); then a region made of the times set into the selection
// bar, listed in the marks table and cut By marks (see CheckRegionJourney).
//
// Needs DBUS_SESSION_BUS_ADDRESS of a session with the accessibility bus. Exit status: 0 when
// every control matches, 1 when one does not or the window never appears, 2 for a usage error.

#include <atspi/atspi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/SilenceDialogView.h"
#include "res/Resources.h"

namespace {

using korvane::res::ControlKind;
using korvane::res::ControlTemplate;

// Owns one reference of a GObject.
template <typename T>
class Ref {
  public:
    explicit Ref(T* object = nullptr) : object_(object) {}
    ~Ref() {
        if (object_ != nullptr) {
            g_object_unref(object_);
        }
    }
    Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Ref& operator=(Ref&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_;
};

// Takes a string that g_free releases; "" for none.
std::string Take(gchar* text) {
    std::string value = text != nullptr ? text : "";
    g_free(text);
    return value;
}

void Forget(GError*& error) {
    if (error != nullptr) {
        g_error_free(error);
        error = nullptr;
    }
}

// Lets libatspi take in what the buses sent.
void Pump() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

struct Node {
    Ref<AtspiAccessible> object;
    AtspiRole role = ATSPI_ROLE_INVALID;
    std::string name;
};

std::vector<Node> ChildrenOf(AtspiAccessible* parent) {
    std::vector<Node> children;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(parent, &error);
    Forget(error);
    for (gint i = 0; i < count; ++i) {
        Node node;
        node.object = Ref<AtspiAccessible>(atspi_accessible_get_child_at_index(parent, i, &error));
        Forget(error);
        if (!node.object) {
            continue;
        }
        node.role = atspi_accessible_get_role(node.object.get(), &error);
        Forget(error);
        node.name = Take(atspi_accessible_get_name(node.object.get(), &error));
        Forget(error);
        children.push_back(std::move(node));
    }
    return children;
}

std::string RoleName(AtspiRole role) {
    return Take(atspi_role_get_name(role));
}

// The role each kind of control is announced with.
AtspiRole RoleOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return ATSPI_ROLE_PUSH_BUTTON;
        case ControlKind::AutoRadioButton:
            return ATSPI_ROLE_RADIO_BUTTON;
        case ControlKind::GroupBox:
            return ATSPI_ROLE_PANEL;
        case ControlKind::Edit:
            return ATSPI_ROLE_TEXT;
        case ControlKind::Static:
        case ControlKind::Icon:
            return ATSPI_ROLE_LABEL;
        case ControlKind::UpDown:
            return ATSPI_ROLE_SPIN_BUTTON;
        case ControlKind::Trackbar:
            return ATSPI_ROLE_SLIDER;
        case ControlKind::Waveform:
            // A nameless container of the drawing (a canvas) and its scroll bar.
            return ATSPI_ROLE_FILLER;
        case ControlKind::MarksTable:
            return ATSPI_ROLE_TABLE;
    }
    return ATSPI_ROLE_INVALID;
}

// Whether a kind of control takes the focus (by Tab, or by a click for the mode radios).
bool Focusable(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::AutoRadioButton:
        case ControlKind::Edit:
        case ControlKind::Trackbar:
        case ControlKind::MarksTable:
            return true;
        default:
            return false;
    }
}

// The action a kind of control offers to assistive technology; empty for none.
std::string_view ActionOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            return "Press";
        case ControlKind::AutoRadioButton:
            return "Toggle";
        default:
            return {};
    }
}

// What the fields hold right after the window opened; for the two paths, how they end.
struct FieldText {
    std::string text;
    bool suffixOnly = false;
};
const std::map<int, FieldText>& FieldTexts() {
    namespace r = korvane::res;
    static const std::map<int, FieldText> texts = {
        {r::IDC_START_HOUR, {"0"}},
        {r::IDC_START_MINUTE, {"0"}},
        {r::IDC_START_SECOND, {"0"}},
        {r::IDC_END_HOUR, {"0"}},
        {r::IDC_END_MINUTE, {"0"}},
        {r::IDC_END_SECOND, {"0"}},
        {r::IDC_SPLIT_COUNT, {"2"}},
        {r::IDC_SPLIT_SECONDS, {"60"}},
        {r::IDC_OUTPUT_FILE, {"/clip1.wav", true}},
        {r::IDC_OUTPUT_FOLDER, {"/", true}},
    };
    return texts;
}

// Readouts are named by what they show; at start the position readout shows a zero time and the
// others nothing.
std::string ShownNameOf(const ControlTemplate& control) {
    if (control.kind == ControlKind::Waveform) {
        return {};  // the container; the drawing inside carries the name
    }
    return control.id == korvane::res::IDC_POSITION ? "00:00:00"
                                                    : korvane::res::AccessibleName(control);
}

std::optional<std::string> TextOf(AtspiAccessible* object) {
    Ref<AtspiText> text(atspi_accessible_get_text_iface(object));
    if (!text) {
        return std::nullopt;
    }
    GError* error = nullptr;
    const gint count = atspi_text_get_character_count(text.get(), &error);
    Forget(error);
    std::string value = Take(atspi_text_get_text(text.get(), 0, count, &error));
    if (error != nullptr) {
        Forget(error);
        return std::nullopt;
    }
    return value;
}

bool HasState(AtspiAccessible* object, AtspiStateType state) {
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(object));
    return states && atspi_state_set_contains(states.get(), state);
}

// The names of the actions object offers.
std::vector<std::string> ActionNames(AtspiAccessible* object) {
    std::vector<std::string> names;
    Ref<AtspiAction> action(atspi_accessible_get_action_iface(object));
    if (!action) {
        return names;
    }
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(action.get(), &error);
    Forget(error);
    for (gint i = 0; i < count; ++i) {
        names.push_back(Take(atspi_action_get_action_name(action.get(), i, &error)));
        Forget(error);
    }
    return names;
}

// Runs object's action named name (in any case); false when it has none or it failed.
bool DoAction(AtspiAccessible* object, std::string_view name) {
    Ref<AtspiAction> action(atspi_accessible_get_action_iface(object));
    if (!action) {
        return false;
    }
    const std::vector<std::string> names = ActionNames(object);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (g_ascii_strcasecmp(names[i].c_str(), std::string(name).c_str()) == 0) {
            GError* error = nullptr;
            const gboolean done =
                atspi_action_do_action(action.get(), static_cast<gint>(i), &error);
            Forget(error);
            return done != FALSE;
        }
    }
    return false;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "none" : text;
}

// Checks the focusable state and the action of a control found on the bus; the faults found.
int CheckFocusAndAction(const ControlTemplate& control, AtspiAccessible* object,
                        std::string& line) {
    int faults = 0;
    const bool focusable = HasState(object, ATSPI_STATE_FOCUSABLE);
    if (focusable != Focusable(control.kind)) {
        std::printf("FAULT: control %d is %sfocusable\n", control.id, focusable ? "" : "not ");
        ++faults;
    }
    line += focusable ? " focusable" : "";
    const std::string_view wanted = ActionOf(control.kind);
    if (!wanted.empty()) {
        const std::vector<std::string> names = ActionNames(object);
        bool offered = false;
        for (const std::string& name : names) {
            offered = offered || g_ascii_strcasecmp(name.c_str(), std::string(wanted).c_str()) == 0;
        }
        if (!offered) {
            std::printf("FAULT: control %d offers no %.*s action (it offers: %s)\n", control.id,
                        static_cast<int>(wanted.size()), wanted.data(), Joined(names).c_str());
            ++faults;
        }
        line += " [" + Joined(names) + "]";
    }
    return faults;
}

// The top-level windows of the application with process id pid, read afresh.
std::vector<Node> TopLevelsOf(guint pid) {
    std::vector<Node> windows;
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) {
        return windows;
    }
    atspi_accessible_clear_cache(desktop.get());
    for (Node& application : ChildrenOf(desktop.get())) {
        GError* error = nullptr;
        const guint applicationPid =
            atspi_accessible_get_process_id(application.object.get(), &error);
        Forget(error);
        if (applicationPid == pid) {
            for (Node& window : ChildrenOf(application.object.get())) {
                windows.push_back(std::move(window));
            }
        }
    }
    return windows;
}

// The frame's child that holds the template's controls (between the menu bar and the status
// bar); none while it does not hold them all.
std::optional<Node> FormOf(const Node& frame, const korvane::res::DialogTemplate& dialog) {
    for (Node& child : ChildrenOf(frame.object.get())) {
        if (child.role == ATSPI_ROLE_MENU_BAR || child.role == ATSPI_ROLE_STATUS_BAR) {
            continue;
        }
        GError* countError = nullptr;
        const gint count = atspi_accessible_get_child_count(child.object.get(), &countError);
        Forget(countError);
        if (count >= static_cast<gint>(dialog.controls.size())) {
            return std::move(child);
        }
    }
    return std::nullopt;
}

// The main window of the application with process id pid, once it shows all its controls.
std::optional<Node> FindWindow(guint pid, const korvane::res::DialogTemplate& dialog) {
    for (Node& window : TopLevelsOf(pid)) {
        if (window.name == dialog.caption && FormOf(window, dialog)) {
            return std::move(window);
        }
    }
    return std::nullopt;
}

// The selection bar's fields, units and status line, each once; the faults found.
int CheckSelectionBar(const Node& bar) {
    int faults = 0;
    // A combo box is named by its current item on this desktop (its label, "Units:", by a
    // relation).
    std::vector<std::pair<AtspiRole, std::string>> wanted{{ATSPI_ROLE_TEXT, "Selection start"},
                                                          {ATSPI_ROLE_TEXT, "Selection end"},
                                                          {ATSPI_ROLE_TEXT, "Selection length"},
                                                          {ATSPI_ROLE_COMBO_BOX, "Time"},
                                                          {ATSPI_ROLE_LABEL, "Status line"}};
    for (const Node& child : ChildrenOf(bar.object.get())) {
        const auto it =
            std::find(wanted.begin(), wanted.end(), std::make_pair(child.role, child.name));
        if (it != wanted.end()) {
            if (child.role != ATSPI_ROLE_LABEL &&
                !HasState(child.object.get(), ATSPI_STATE_FOCUSABLE)) {
                std::printf("FAULT: the selection bar's \"%s\" is not focusable\n",
                            child.name.c_str());
                ++faults;
            }
            wanted.erase(it);
        }
    }
    for (const auto& [role, name] : wanted) {
        std::printf("FAULT: the selection bar lacks its %s \"%s\"\n", RoleName(role).c_str(),
                    name.c_str());
        ++faults;
    }
    return faults;
}

// The waveform's container holds the time ruler, the drawing (named as the template names the
// waveform, which takes the focus), its scroll bar and the selection bar; the faults found.
int CheckWaveform(const Node& container, const ControlTemplate& control, std::string& line) {
    int faults = 0;
    bool canvas = false;
    bool scroll = false;
    bool ruler = false;
    bool bar = false;
    for (const Node& child : ChildrenOf(container.object.get())) {
        if (child.role == ATSPI_ROLE_CANVAS &&
            child.name == korvane::res::AccessibleName(control)) {
            canvas = true;
            if (!HasState(child.object.get(), ATSPI_STATE_FOCUSABLE)) {
                std::printf("FAULT: the waveform's drawing is not focusable\n");
                ++faults;
            }
        } else if (child.role == ATSPI_ROLE_SCROLL_BAR && child.name == "Waveform scroll") {
            scroll = true;
        } else if (child.role == ATSPI_ROLE_CANVAS && child.name == "Time ruler") {
            ruler = true;
        } else if (child.name == "Selection") {
            bar = true;
            faults += CheckSelectionBar(child);
        } else {
            std::printf("FAULT: the waveform holds a %s named \"%s\"\n",
                        RoleName(child.role).c_str(), child.name.c_str());
            ++faults;
        }
    }
    if (!canvas || !scroll || !ruler || !bar) {
        std::printf("FAULT: the waveform lacks its %s\n", !canvas   ? "drawing"
                                                          : !scroll ? "scroll bar"
                                                          : !ruler  ? "time ruler"
                                                                    : "selection bar");
        ++faults;
    }
    line += " holding a focusable canvas \"" + korvane::res::AccessibleName(control) +
            "\", a scroll bar, the \"Time ruler\" and the selection bar";
    return faults;
}

// The frame's menu bar holds the menus, left to right, and the status bar is there; the faults.
int CheckBars(const Node& frame) {
    int faults = 0;
    std::vector<std::string> menus;
    bool statusBar = false;
    for (const Node& child : ChildrenOf(frame.object.get())) {
        if (child.role == ATSPI_ROLE_MENU_BAR) {
            for (const Node& menu : ChildrenOf(child.object.get())) {
                menus.push_back(menu.name);
            }
        }
        statusBar = statusBar || child.role == ATSPI_ROLE_STATUS_BAR;
    }
    const std::vector<std::string> expected = {"File", "Edit", "View", "Play", "Cut", "Help"};
    if (menus != expected) {
        std::printf("FAULT: the menu bar holds \"%s\", not \"%s\"\n", Joined(menus).c_str(),
                    Joined(expected).c_str());
        ++faults;
    } else {
        std::printf("menu bar: %s\n", Joined(menus).c_str());
    }
    if (!statusBar) {
        std::printf("FAULT: the window has no status bar\n");
        ++faults;
    }
    return faults;
}

int Check(const Node& window, const Node& form, const korvane::res::DialogTemplate& dialog) {
    int faults = CheckBars(window);
    std::printf("window \"%s\" (%s)\n", window.name.c_str(), RoleName(window.role).c_str());
    // The main window is a normal application window, not a dialog.
    if (window.role != ATSPI_ROLE_FRAME) {
        std::printf("FAULT: the window is announced as %s, not as a frame\n",
                    RoleName(window.role).c_str());
        ++faults;
    }
    std::vector<Node> children = ChildrenOf(form.object.get());
    std::vector<bool> used(children.size(), false);
    for (const ControlTemplate& control : dialog.controls) {
        const std::string name = ShownNameOf(control);
        const AtspiRole role = RoleOf(control.kind);
        std::size_t found = children.size();
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (!used[i] && children[i].role == role && children[i].name == name) {
                found = i;
                break;
            }
        }
        if (found == children.size()) {
            std::printf("FAULT: control %d: no %s named \"%s\"\n", control.id,
                        RoleName(role).c_str(), name.c_str());
            ++faults;
            continue;
        }
        used[found] = true;
        std::string line =
            "control " + std::to_string(control.id) + ": " + RoleName(role) + " \"" + name + "\"";
        if (control.kind == ControlKind::Waveform) {
            faults += CheckWaveform(children[found], control, line);
        } else {
            faults += CheckFocusAndAction(control, children[found].object.get(), line);
        }
        if (auto field = FieldTexts().find(control.id); field != FieldTexts().end()) {
            const std::optional<std::string> text = TextOf(children[found].object.get());
            const std::string& expected = field->second.text;
            const bool matches =
                text.has_value() &&
                (field->second.suffixOnly ? text->size() >= expected.size() &&
                                                text->compare(text->size() - expected.size(),
                                                              expected.size(), expected) == 0
                                          : *text == expected);
            if (!matches) {
                std::printf("FAULT: control %d \"%s\" reads \"%s\", expected %s\"%s\"\n",
                            control.id, name.c_str(), text.value_or("(no text)").c_str(),
                            field->second.suffixOnly ? "a text ending in " : "", expected.c_str());
                ++faults;
            }
            line += " holding \"" + text.value_or("") + "\"";
        }
        if (control.kind == ControlKind::AutoRadioButton) {
            // The window opens in the first mode.
            const bool checked = HasState(children[found].object.get(), ATSPI_STATE_CHECKED);
            if (checked != (control.id == korvane::res::IDC_MODE_BY_SAMPLE)) {
                std::printf("FAULT: control %d \"%s\" is %schecked\n", control.id, name.c_str(),
                            checked ? "" : "not ");
                ++faults;
            }
            line += checked ? " checked" : " not checked";
        }
        std::printf("%s\n", line.c_str());
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!used[i]) {
            std::printf("FAULT: a %s named \"%s\" is not in the template\n",
                        RoleName(children[i].role).c_str(), children[i].name.c_str());
            ++faults;
        }
    }
    std::printf("%zu controls checked, %d faults\n", dialog.controls.size(), faults);
    return faults == 0 ? 0 : 1;
}

// The child of window announced with role and name; none when there is no such child.
std::optional<Node> ChildNamed(const Node& window, AtspiRole role, const std::string& name) {
    for (Node& child : ChildrenOf(window.object.get())) {
        if (child.role == role && child.name == name) {
            return std::move(child);
        }
    }
    return std::nullopt;
}

// Whether the control is on the screen, as the window last reported it.
bool Showing(const Node& window, const ControlTemplate& control) {
    atspi_accessible_clear_cache(window.object.get());
    const std::optional<Node> node =
        ChildNamed(window, RoleOf(control.kind), korvane::res::AccessibleName(control));
    return node && HasState(node->object.get(), ATSPI_STATE_SHOWING);
}

// Chooses the modes through their radios' "Toggle" action, as a screen reader's user does, a
// mode left and chosen again among them; each must show its own fields and hide the others'.
int CheckModesByToggle(const Node& window, const korvane::res::DialogTemplate& dialog) {
    namespace r = korvane::res;
    // Each mode's radio and a field that only that mode shows (the Start buttons share a name).
    struct Mode {
        int radio;
        int field;
    };
    const Mode modes[] = {{r::IDC_MODE_BY_SAMPLE, r::IDC_OUTPUT_FILE},
                          {r::IDC_MODE_BY_SIZE, r::IDC_SPLIT_COUNT},
                          {r::IDC_MODE_BY_TIME, r::IDC_SPLIT_SECONDS},
                          {r::IDC_MODE_BY_MARKS, r::IDC_NAME_TEMPLATE}};
    auto spec = [&dialog](int id) -> const ControlTemplate& {
        for (const ControlTemplate& control : dialog.controls) {
            if (control.id == id) {
                return control;
            }
        }
        std::abort();
    };
    int faults = 0;
    for (int chosen : {1, 0, 2, 3, 1, 0}) {
        const ControlTemplate& radio = spec(modes[chosen].radio);
        const std::string name = r::AccessibleName(radio);
        const std::optional<Node> node = ChildNamed(window, ATSPI_ROLE_RADIO_BUTTON, name);
        if (!node || !DoAction(node->object.get(), "Toggle")) {
            std::printf("FAULT: radio \"%s\" has no Toggle action that works\n", name.c_str());
            ++faults;
            continue;
        }
        // The window reports the change over the bus; waited for within a bound only a fault
        // reaches.
        auto matches = [&] {
            for (std::size_t i = 0; i < std::size(modes); ++i) {
                if (Showing(window, spec(modes[i].field)) !=
                    (i == static_cast<std::size_t>(chosen))) {
                    return false;
                }
            }
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!matches() && std::chrono::steady_clock::now() < deadline) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (matches()) {
            std::printf("Toggle \"%s\": its mode's controls shown\n", name.c_str());
        } else {
            std::string shown;
            for (const Mode& mode : modes) {
                const ControlTemplate& field = spec(mode.field);
                shown += " \"" + r::AccessibleName(field) +
                         (Showing(window, field) ? "\" shown" : "\" hidden");
            }
            std::printf("FAULT: after Toggle \"%s\" the mode's fields are:%s\n", name.c_str(),
                        shown.c_str());
            ++faults;
        }
    }
    return faults;
}

// --- The journey: a WAV opened, marks placed, cut By marks, all through AT-SPI ---

constexpr std::uint32_t kJourneyRate = 8000;
constexpr std::int64_t kJourneyFrames = std::int64_t{4} * kJourneyRate;
// The tones, [first, end) in frames; silence elsewhere. The gaps between them last 0.5 s.
constexpr std::int64_t kJourneyTones[3][2] = {{kJourneyRate / 4, kJourneyRate},
                                              {3 * kJourneyRate / 2, 9 * kJourneyRate / 4},
                                              {11 * kJourneyRate / 4, 7 * kJourneyRate / 2}};
using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// 16-bit mono at 8 kHz: three half-scale tones between silences.
Bytes ThreeTones() {
    Bytes out;
    const auto dataBytes = static_cast<std::uint32_t>(kJourneyFrames * 2);
    for (const char c : std::string_view("RIFF")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    PutLe(out, 36 + dataBytes, 4);
    for (const char c : std::string_view("WAVEfmt ")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, kJourneyRate, 4);
    PutLe(out, kJourneyRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    for (const char c : std::string_view("data")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    PutLe(out, dataBytes, 4);
    for (std::int64_t frame = 0; frame < kJourneyFrames; ++frame) {
        double value = 0;
        for (const auto& tone : kJourneyTones) {
            if (frame >= tone[0] && frame < tone[1]) {
                value =
                    0.5 * std::sin(2 * M_PI * 400.0 * static_cast<double>(frame) / kJourneyRate);
            }
        }
        PutLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
    }
    return out;
}

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes of a WAV file's "data" chunk; empty when it has none.
Bytes SampleData(const Bytes& wav) {
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        std::uint32_t size = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            size |= static_cast<std::uint32_t>(wav[at + 4 + i]) << (8 * i);
        }
        if (std::equal(wav.begin() + static_cast<std::ptrdiff_t>(at),
                       wav.begin() + static_cast<std::ptrdiff_t>(at) + 4, "data")) {
            const auto begin = wav.begin() + static_cast<std::ptrdiff_t>(at + 8);
            const std::size_t available = wav.size() - (at + 8);
            return {begin,
                    begin + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, available))};
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// Pumps the bus until done() holds or seconds have passed; whether it holds.
bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The first descendant of root (depth first, itself excluded) that matches, up to depth levels.
std::optional<Node> FindBelow(AtspiAccessible* root,
                              const std::function<bool(const Node&)>& matches, int depth = 12) {
    if (depth <= 0) {
        return std::nullopt;
    }
    for (Node& child : ChildrenOf(root)) {
        if (matches(child)) {
            return std::move(child);
        }
        if (std::optional<Node> found = FindBelow(child.object.get(), matches, depth - 1)) {
            return found;
        }
    }
    return std::nullopt;
}

// A window of the application (its top level) that matches; waited for.
std::optional<Node> WaitForTopLevel(guint pid, const std::function<bool(const Node&)>& matches) {
    std::optional<Node> found;
    WaitFor([&] {
        for (Node& window : TopLevelsOf(pid)) {
            if (HasState(window.object.get(), ATSPI_STATE_SHOWING) && matches(window)) {
                found = std::move(window);
                return true;
            }
        }
        return false;
    });
    return found;
}

bool SetText(AtspiAccessible* object, const std::string& text) {
    Ref<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(object));
    if (!editable) {
        return false;
    }
    GError* error = nullptr;
    const gboolean done =
        atspi_editable_text_set_text_contents(editable.get(), text.c_str(), &error);
    Forget(error);
    return done != FALSE;
}

bool SetValue(AtspiAccessible* object, double value) {
    Ref<AtspiValue> iface(atspi_accessible_get_value_iface(object));
    if (!iface) {
        return false;
    }
    GError* error = nullptr;
    const gboolean done = atspi_value_set_current_value(iface.get(), value, &error);
    Forget(error);
    return done != FALSE;
}

int RowsOf(AtspiAccessible* table) {
    Ref<AtspiTable> iface(atspi_accessible_get_table_iface(table));
    if (!iface) {
        return -1;
    }
    atspi_accessible_clear_cache(table);
    GError* error = nullptr;
    const gint rows = atspi_table_get_n_rows(iface.get(), &error);
    Forget(error);
    return rows;
}

std::function<bool(const Node&)> Is(AtspiRole role, const std::string& name) {
    return [role, name](const Node& node) { return node.role == role && node.name == name; };
}

// Prints the application's windows and what they hold, names and texts, to show where a journey
// went astray.
void PrintTree(AtspiAccessible* root, int depth) {
    for (const Node& child : ChildrenOf(root)) {
        const std::optional<std::string> text = TextOf(child.object.get());
        std::printf("%*s%s \"%s\"%s%s\n", depth * 2, "", RoleName(child.role).c_str(),
                    child.name.c_str(), text ? " text: " : "", text ? text->c_str() : "");
        if (depth < 6) {
            PrintTree(child.object.get(), depth + 1);
        }
    }
}

guint journeyPid = 0;

void PrintWindows() {
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    atspi_accessible_clear_cache(desktop.get());
    for (Node& application : ChildrenOf(desktop.get())) {
        GError* error = nullptr;
        const guint applicationPid =
            atspi_accessible_get_process_id(application.object.get(), &error);
        Forget(error);
        if (applicationPid == journeyPid) {
            std::printf("the application's windows now:\n");
            PrintTree(application.object.get(), 1);
        }
    }
}

// Fails the journey with a message, and the windows as they are, when a step did not work.
#define JOURNEY_STEP(ok, ...)                   \
    do {                                        \
        if (!(ok)) {                            \
            std::printf("FAULT: " __VA_ARGS__); \
            std::printf("\n");                  \
            PrintWindows();                     \
            return 1;                           \
        }                                       \
    } while (false)

// Chooses menu > item through the frame's menu bar, as a screen reader's user does: the menu is
// opened by its own action, and the item pressed once the open menu shows it enabled.
bool ChooseFromMenu(const Node& frame, const std::string& menu, const std::string& item) {
    const std::optional<Node> bar = FindBelow(
        frame.object.get(), [](const Node& node) { return node.role == ATSPI_ROLE_MENU_BAR; }, 1);
    if (!bar) {
        std::printf("FAULT: no menu bar\n");
        return false;
    }
    const std::optional<Node> title = FindBelow(
        bar->object.get(), [&menu](const Node& node) { return node.name == menu; }, 1);
    if (!title || !DoAction(title->object.get(), "ShowMenu")) {
        std::printf("FAULT: the menu \"%s\" does not open\n", menu.c_str());
        return false;
    }
    std::optional<Node> entry;
    const bool enabled = WaitFor(
        [&] {
            atspi_accessible_clear_cache(title->object.get());
            entry = FindBelow(
                title->object.get(), [&item](const Node& node) { return node.name == item; }, 3);
            return entry && HasState(entry->object.get(), ATSPI_STATE_ENABLED);
        },
        10);
    if (!enabled) {
        std::printf("FAULT: %s > %s is %s\n", menu.c_str(), item.c_str(),
                    entry ? "greyed" : "not there");
        return false;
    }
    if (!DoAction(entry->object.get(), "Press")) {
        std::printf("FAULT: no Press on %s > %s\n", menu.c_str(), item.c_str());
        return false;
    }
    std::printf("journey: %s > %s\n", menu.c_str(), item.c_str());
    return true;
}

// The text a field reads once it reads expected; waited for.
bool ReadsSoon(const Node& field, const std::string& expected) {
    return WaitFor([&] {
        atspi_accessible_clear_cache(field.object.get());
        return TextOf(field.object.get()) == expected;
    });
}

// Cut > By marks, out as the output folder, Cut > Start, and OK on the box that tells the cut is
// done.
int CutByMarksInto(guint pid, const Node& window, const Node& form,
                   const std::filesystem::path& out) {
    JOURNEY_STEP(ChooseFromMenu(window, "Cut", "By marks"), "Cut > By marks failed");
    std::optional<Node> folderEdit =
        FindBelow(form.object.get(), Is(ATSPI_ROLE_TEXT, "Output directory"), 1);
    JOURNEY_STEP(folderEdit && SetText(folderEdit->object.get(), out.string()),
                 "the output directory can not be set");
    JOURNEY_STEP(ChooseFromMenu(window, "Cut", "Start"), "Cut > Start failed");
    std::optional<Node> done = WaitForTopLevel(pid, [](const Node& node) {
        return FindBelow(node.object.get(),
                         [](const Node& label) {
                             return label.role == ATSPI_ROLE_LABEL &&
                                    (label.name == "Splitting is done!" ||
                                     TextOf(label.object.get()) == "Splitting is done!");
                         })
            .has_value();
    });
    JOURNEY_STEP(done, "no box tells that the splitting is done");
    std::optional<Node> close = FindBelow(done->object.get(), Is(ATSPI_ROLE_PUSH_BUTTON, "OK"));
    JOURNEY_STEP(close && DoAction(close->object.get(), "Press"), "no Press on the box's OK");
    return 0;
}

// The files in folder, in name order.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// "By size", then the split count set as a screen reader sets a field (nothing is typed): the
// "each size" readout must follow it.
int CheckEachSizeFollowsTheSplitCount(AtspiAccessible* main, std::size_t fileSize) {
    std::optional<Node> bySize = FindBelow(main, Is(ATSPI_ROLE_RADIO_BUTTON, "By size"), 1);
    JOURNEY_STEP(bySize && DoAction(bySize->object.get(), "Toggle"), "no Toggle on \"By size\"");
    std::optional<Node> count = FindBelow(main, Is(ATSPI_ROLE_TEXT, "Split file number"), 1);
    JOURNEY_STEP(count && SetText(count->object.get(), "4"), "the split count can not be set");
    const std::string expected = std::to_string(fileSize / 4 / 1024) + "KB";
    JOURNEY_STEP(WaitFor([&] {
                     atspi_accessible_clear_cache(main);
                     return FindBelow(
                                main,
                                [&expected](const Node& node) {
                                    return node.role == ATSPI_ROLE_LABEL && node.name == expected;
                                },
                                1)
                         .has_value();
                 }),
                 "\"each size\" never read %s after the split count was set to 4",
                 expected.c_str());
    std::printf("journey: the split count set to 4, \"each size\" reads %s\n", expected.c_str());
    return 0;
}

// The status bar's play position, in seconds; nothing while it shows none.
std::optional<double> StatusPosition(const Node& window) {
    const std::optional<Node> bar = FindBelow(
        window.object.get(), [](const Node& node) { return node.role == ATSPI_ROLE_STATUS_BAR; },
        1);
    if (!bar) {
        return std::nullopt;
    }
    atspi_accessible_clear_cache(bar->object.get());
    for (const Node& part : ChildrenOf(bar->object.get())) {
        int hours = 0;
        int minutes = 0;
        double seconds = 0;
        if (std::sscanf(part.name.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds) == 3) {
            return hours * 3600.0 + minutes * 60.0 + seconds;
        }
    }
    return std::nullopt;
}

// Cut > By sample, then 1 s to 2 s typed into the time fields as a screen reader sets them: the
// selection bar follows, and Play > Play selection plays it, the status bar's position stopping
// at its end.
int CheckPlaySelection(const Node& window, const Node& form) {
    AtspiAccessible* main = form.object.get();
    JOURNEY_STEP(ChooseFromMenu(window, "Cut", "By sample"), "Cut > By sample failed");
    std::optional<Node> startSecond = FindBelow(main, Is(ATSPI_ROLE_TEXT, "Start seconds"), 1);
    std::optional<Node> endSecond = FindBelow(main, Is(ATSPI_ROLE_TEXT, "End seconds"), 1);
    JOURNEY_STEP(startSecond && endSecond && SetText(startSecond->object.get(), "1") &&
                     SetText(endSecond->object.get(), "2"),
                 "the time fields can not be set");
    std::optional<Node> selectionEnd = FindBelow(main, Is(ATSPI_ROLE_TEXT, "Selection end"));
    JOURNEY_STEP(selectionEnd && ReadsSoon(*selectionEnd, "0:00:02.000"),
                 "the selection bar's end never read 0:00:02.000");
    JOURNEY_STEP(ChooseFromMenu(window, "Play", "Play selection"), "Play > Play selection failed");
    std::optional<double> at;
    JOURNEY_STEP(WaitFor([&] {
                     at = StatusPosition(window);
                     return at && std::abs(*at - 2.0) <= 0.005;
                 }),
                 "the status bar's position never stopped at 0:00:02.000 (it reads %.3f s)",
                 at.value_or(-1.0));
    std::printf("journey: the selection played to its end\n");
    return 0;
}

double CurrentValue(AtspiAccessible* object) {
    Ref<AtspiValue> iface(atspi_accessible_get_value_iface(object));
    if (!iface) {
        return -1;
    }
    GError* error = nullptr;
    const double value = atspi_value_get_current_value(iface.get(), &error);
    Forget(error);
    return value;
}

// With the file open and one mark: the waveform's value is the play position in seconds, set
// through assistive technology it seeks, and its description says what it shows.
int CheckWaveformReadsOut(AtspiAccessible* main) {
    std::optional<Node> wave = FindBelow(main, Is(ATSPI_ROLE_CANVAS, "Waveform"));
    JOURNEY_STEP(wave, "no canvas \"Waveform\"");
    AtspiAccessible* canvas = wave->object.get();
    JOURNEY_STEP(SetValue(canvas, 2.5), "the waveform's value can not be set");
    JOURNEY_STEP(WaitFor([&] { return std::abs(CurrentValue(canvas) - 2.5) < 0.001; }),
                 "the waveform's value reads %.3f, not 2.5 s", CurrentValue(canvas));
    std::string description;
    JOURNEY_STEP(WaitFor([&] {
                     atspi_accessible_clear_cache(canvas);
                     GError* error = nullptr;
                     description = Take(atspi_accessible_get_description(canvas, &error));
                     Forget(error);
                     return description.find("1 mark, no regions, zoom 1.0x") != std::string::npos;
                 }),
                 "the waveform's description reads \"%s\"", description.c_str());
    std::printf("journey: the waveform read \"%s\" and sought to 2.5 s by its value\n",
                description.c_str());
    return 0;
}

// The journey a screen reader's user takes, through AT-SPI alone: File > Open WAV... and its file
// chooser, the split count and its "each size" readout, Edit > Add mark (at the start), "Find
// silences..." with a shorter silence and OK (a mark in each gap), a selection typed into the
// time fields and Play > Play selection, Cut > By marks, the output folder, Cut > Start, and the
// box that tells the cut is done; then the pieces must hold the source's samples, cut in the
// gaps. The WAV and the pieces go under folder.
int CheckJourney(guint pid, const Node& window, const Node& form,
                 const std::filesystem::path& folder) {
    journeyPid = pid;
    const std::filesystem::path wav = folder / "Tones.wav";
    const std::filesystem::path out = folder / "pieces";
    std::filesystem::create_directories(out);
    const Bytes source = ThreeTones();
    {
        std::ofstream file(wav, std::ios::binary);
        file.write(reinterpret_cast<const char*>(source.data()),
                   static_cast<std::streamsize>(source.size()));
    }
    AtspiAccessible* frameObject = window.object.get();
    AtspiAccessible* main = form.object.get();
    const auto button = [main](const std::string& name) {
        return FindBelow(main, [&name](const Node& node) {
            return node.role == ATSPI_ROLE_PUSH_BUTTON && node.name == name &&
                   HasState(node.object.get(), ATSPI_STATE_SHOWING);
        });
    };

    // File > Open WAV..., and the chooser's file name and Open button.
    JOURNEY_STEP(ChooseFromMenu(window, "File", "Open WAV..."), "File > Open WAV... failed");
    std::optional<Node> chooser =
        WaitForTopLevel(pid, [](const Node& node) { return node.name == "Select WAV file"; });
    JOURNEY_STEP(chooser, "no file chooser \"Select WAV file\" appeared");
    std::optional<Node> fileName = FindBelow(chooser->object.get(), [](const Node& node) {
        return node.role == ATSPI_ROLE_TEXT && node.name.rfind("File name", 0) == 0;
    });
    JOURNEY_STEP(fileName && SetText(fileName->object.get(), wav.string()),
                 "the chooser's file name can not be set");
    std::optional<Node> accept =
        FindBelow(chooser->object.get(), Is(ATSPI_ROLE_PUSH_BUTTON, "Open"));
    JOURNEY_STEP(accept && DoAction(accept->object.get(), "Press"), "no Press on \"Open\"");
    JOURNEY_STEP(WaitFor([frameObject] {
                     atspi_accessible_clear_cache(frameObject);
                     GError* error = nullptr;
                     const std::string name = Take(atspi_accessible_get_name(frameObject, &error));
                     Forget(error);
                     return name == "Tones.wav - Korvane";
                 }),
                 "the window's title never named the opened file");
    std::printf("journey: \"Tones.wav\" opened through the chooser\n");
    // The seek slider reads as the time its thumb stands for, once the file's length is known.
    std::optional<Node> seek = FindBelow(main, Is(ATSPI_ROLE_SLIDER, "Play position"), 1);
    JOURNEY_STEP(seek, "no slider \"Play position\"");
    std::string reads;
    JOURNEY_STEP(WaitFor([&] {
                     atspi_accessible_clear_cache(seek->object.get());
                     GError* error = nullptr;
                     reads = Take(atspi_accessible_get_description(seek->object.get(), &error));
                     Forget(error);
                     return reads == "0:00:00";
                 }),
                 "the slider reads \"%s\", not the time 0:00:00", reads.c_str());
    std::printf("journey: the slider reads as a time, %s\n", reads.c_str());
    if (CheckEachSizeFollowsTheSplitCount(main, source.size()) != 0) {
        return 1;
    }

    std::optional<Node> marks = FindBelow(main, Is(ATSPI_ROLE_TABLE, "Marks"), 1);
    JOURNEY_STEP(marks, "no table \"Marks\"");
    JOURNEY_STEP(ChooseFromMenu(window, "Edit", "Add mark"), "Edit > Add mark failed");
    JOURNEY_STEP(WaitFor([&] { return RowsOf(marks->object.get()) == 1; }),
                 "\"Add mark\" left %d marks, not 1", RowsOf(marks->object.get()));
    std::printf("journey: a mark added at the play position\n");
    if (CheckWaveformReadsOut(main) != 0) {
        return 1;
    }

    // Find silences: the shortest silence set below the gaps' half second.
    std::optional<Node> find = button("Find silences...");
    JOURNEY_STEP(find && DoAction(find->object.get(), "Press"), "no Press on \"Find silences...\"");
    std::optional<Node> silences = WaitForTopLevel(
        pid, [](const Node& node) { return node.name == korvane::kSilenceDialogTitle; });
    JOURNEY_STEP(silences, "no dialog \"%.*s\" appeared",
                 static_cast<int>(korvane::kSilenceDialogTitle.size()),
                 korvane::kSilenceDialogTitle.data());
    std::optional<Node> minimum =
        FindBelow(silences->object.get(),
                  Is(ATSPI_ROLE_SPIN_BUTTON, std::string(korvane::kSilenceMinimumName)));
    JOURNEY_STEP(minimum && SetValue(minimum->object.get(), 0.4),
                 "the shortest silence can not be set");
    std::optional<Node> status = FindBelow(
        silences->object.get(), Is(ATSPI_ROLE_LABEL, std::string(korvane::kSilenceStatusName)));
    JOURNEY_STEP(status, "no label \"%.*s\"", static_cast<int>(korvane::kSilenceStatusName.size()),
                 korvane::kSilenceStatusName.data());
    std::string counted;
    JOURNEY_STEP(WaitFor([&] {
                     // The line's name says what it is; its description, what it tells.
                     atspi_accessible_clear_cache(status->object.get());
                     GError* error = nullptr;
                     counted = Take(atspi_accessible_get_description(status->object.get(), &error));
                     Forget(error);
                     return counted == "2 gaps found";
                 }),
                 "the dialog counts \"%s\", not 2 gaps", counted.c_str());
    std::optional<Node> ok = FindBelow(
        silences->object.get(), Is(ATSPI_ROLE_PUSH_BUTTON, std::string(korvane::kSilenceOkName)));
    JOURNEY_STEP(ok && DoAction(ok->object.get(), "Press"), "no Press on \"OK\"");
    // With a mark there already, the window asks whether to add the cuts or replace it: Yes adds.
    std::optional<Node> question = WaitForTopLevel(pid, [](const Node& node) {
        return FindBelow(node.object.get(),
                         [](const Node& label) {
                             const std::string asked = "Add the new marks";
                             return label.role == ATSPI_ROLE_LABEL &&
                                    (label.name.find(asked) != std::string::npos ||
                                     TextOf(label.object.get()).value_or("").find(asked) !=
                                         std::string::npos);
                         })
            .has_value();
    });
    JOURNEY_STEP(question, "no box asks whether to add the cuts to the mark");
    std::optional<Node> yes = FindBelow(question->object.get(), [](const Node& node) {
        return node.role == ATSPI_ROLE_PUSH_BUTTON && node.name.find("Yes") != std::string::npos;
    });
    JOURNEY_STEP(yes && DoAction(yes->object.get(), "Press"), "no Press on the box's Yes");
    JOURNEY_STEP(WaitFor([&] { return RowsOf(marks->object.get()) == 3; }),
                 "after OK there are %d marks, not 3", RowsOf(marks->object.get()));
    std::printf("journey: \"Find silences...\" counted 2 gaps and placed a mark in each\n");

    if (CheckPlaySelection(window, form) != 0) {
        return 1;
    }

    // Cut > By marks into the folder, Cut > Start, and the box at the end.
    if (CutByMarksInto(pid, window, form, out) != 0) {
        return 1;
    }
    std::printf("journey: cut By marks, \"Splitting is done!\"\n");

    // The pieces, in name order: the source's samples, cut once in each gap.
    const std::vector<std::filesystem::path> pieces = FilesIn(out);
    JOURNEY_STEP(pieces.size() == 3, "%zu pieces, not 3", pieces.size());
    const Bytes samples = SampleData(source);
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Bytes piece = SampleData(ReadAll(pieces[i]));
        JOURNEY_STEP(at + piece.size() <= samples.size() &&
                         std::equal(piece.begin(), piece.end(),
                                    samples.begin() + static_cast<std::ptrdiff_t>(at)),
                     "piece %s does not hold the source's samples from byte %zu",
                     pieces[i].filename().c_str(), at);
        at += piece.size();
        if (i + 1 < pieces.size()) {
            const auto frame = static_cast<std::int64_t>(at / 2);
            JOURNEY_STEP(frame > kJourneyTones[i][1] && frame < kJourneyTones[i + 1][0],
                         "piece %s ends at frame %lld, not in the gap after tone %zu",
                         pieces[i].filename().c_str(), static_cast<long long>(frame), i + 1);
        }
    }
    JOURNEY_STEP(at == samples.size(), "the pieces hold %zu sample bytes of %zu", at,
                 samples.size());
    std::printf("journey: 3 pieces hold the source's samples, cut in the gaps\n");
    return 0;
}

// What the cell of a table at row and column reads: its name, or else its text.
std::string CellText(AtspiAccessible* table, int row, int column) {
    Ref<AtspiTable> iface(atspi_accessible_get_table_iface(table));
    if (!iface) {
        return {};
    }
    GError* error = nullptr;
    Ref<AtspiAccessible> cell(atspi_table_get_accessible_at(iface.get(), row, column, &error));
    Forget(error);
    if (!cell) {
        return {};
    }
    std::string name = Take(atspi_accessible_get_name(cell.get(), &error));
    Forget(error);
    return name.empty() ? TextOf(cell.get()).value_or("") : name;
}

// The text a field below main named name holds; empty when there is no such field.
std::string TextOfField(AtspiAccessible* main, const std::string& name) {
    atspi_accessible_clear_cache(main);
    const std::optional<Node> field = FindBelow(main, Is(ATSPI_ROLE_TEXT, name));
    return field ? TextOf(field->object.get()).value_or("") : std::string();
}

// After CheckJourney, through AT-SPI alone: the "Time ruler" tells the times in view; "Clear
// marks"; the second tone's times set into the selection bar; "Add region" and the region's row in
// "Marks" (its start, end and length); By marks into FOLDER/region: one piece, exactly the region.
int CheckRegionJourney(guint pid, const Node& window, const Node& form,
                       const std::filesystem::path& folder) {
    AtspiAccessible* main = form.object.get();
    const auto button = [main](const std::string& name) {
        return FindBelow(main, [&name](const Node& node) {
            return node.role == ATSPI_ROLE_PUSH_BUTTON && node.name == name &&
                   HasState(node.object.get(), ATSPI_STATE_SHOWING);
        });
    };
    std::optional<Node> ruler = FindBelow(main, Is(ATSPI_ROLE_CANVAS, "Time ruler"));
    JOURNEY_STEP(ruler, "no canvas \"Time ruler\"");
    GError* error = nullptr;
    const std::string inView = Take(atspi_accessible_get_description(ruler->object.get(), &error));
    Forget(error);
    JOURNEY_STEP(inView.rfind("0:00:00", 0) == 0,
                 "the time ruler tells \"%s\", not the times in view", inView.c_str());
    std::printf("journey: the time ruler tells \"%s\"\n", inView.c_str());

    std::optional<Node> marks = FindBelow(main, Is(ATSPI_ROLE_TABLE, "Marks"), 1);
    std::optional<Node> clear = button("Clear marks");
    JOURNEY_STEP(marks && clear && DoAction(clear->object.get(), "Press"),
                 "no Press on \"Clear marks\"");
    JOURNEY_STEP(WaitFor([&] { return RowsOf(marks->object.get()) == 0; }),
                 "\"Clear marks\" left %d marks", RowsOf(marks->object.get()));

    // The second tone, 1.5 s to 2.25 s: the bar works out the length.
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"Selection start", "1.5"},
                                     {"Selection end", "0:00:02.250"}}) {
        std::optional<Node> field = FindBelow(main, Is(ATSPI_ROLE_TEXT, name));
        JOURNEY_STEP(field && SetText(field->object.get(), text), "\"%s\" can not be set",
                     name.c_str());
    }
    JOURNEY_STEP(WaitFor([&] { return TextOfField(main, "Selection length") == "0:00:00.750"; }),
                 "the selection bar's length reads \"%s\", not 0:00:00.750",
                 TextOfField(main, "Selection length").c_str());
    JOURNEY_STEP(TextOfField(main, "Selection start") == "0:00:01.500",
                 "the selection bar's start reads \"%s\"",
                 TextOfField(main, "Selection start").c_str());
    std::printf("journey: the selection bar set to 0:00:01.500 - 0:00:02.250\n");

    std::optional<Node> add = button("Add region");
    JOURNEY_STEP(add && DoAction(add->object.get(), "Press"), "no Press on \"Add region\"");
    JOURNEY_STEP(WaitFor([&] { return RowsOf(marks->object.get()) == 1; }),
                 "\"Add region\" left %d marks, not 1", RowsOf(marks->object.get()));
    const std::vector<std::string> row{CellText(marks->object.get(), 0, 1),
                                       CellText(marks->object.get(), 0, 2),
                                       CellText(marks->object.get(), 0, 3)};
    JOURNEY_STEP(row == (std::vector<std::string>{"0:00:01.500", "0:00:02.250", "0:00:00.750"}),
                 "the region's row reads start \"%s\", end \"%s\", length \"%s\"", row[0].c_str(),
                 row[1].c_str(), row[2].c_str());
    std::printf("journey: a region made of the selection, listed with its start, end and length\n");

    const std::filesystem::path out = folder / "region";
    std::filesystem::create_directories(out);
    if (CutByMarksInto(pid, window, form, out) != 0) {
        return 1;
    }
    const std::vector<std::filesystem::path> pieces = FilesIn(out);
    JOURNEY_STEP(pieces.size() == 1, "%zu pieces of the region, not 1", pieces.size());
    const Bytes samples = SampleData(ThreeTones());
    const Bytes expected(samples.begin() + 2 * kJourneyTones[1][0],
                         samples.begin() + 2 * kJourneyTones[1][1]);
    JOURNEY_STEP(SampleData(ReadAll(pieces[0])) == expected,
                 "piece %s does not hold exactly the region's samples",
                 pieces[0].filename().c_str());
    std::printf("journey: By marks cut the region, exactly its samples\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long pid = 0;
    long timeoutSeconds = 30;
    std::filesystem::path folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--pid") {
            pid = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--timeout") {
            timeoutSeconds = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--journey") {
            folder = argv[i + 1];
        }
    }
    if (pid <= 0 || timeoutSeconds <= 0) {
        (void)std::fprintf(stderr, "usage: %s --pid PID [--timeout SECONDS]\n", argv[0]);
        return 2;
    }
    const korvane::res::DialogTemplate* dialog =
        korvane::res::FindDialogTemplate(korvane::res::IDD_MAIN);
    if (atspi_init() < 0) {
        (void)std::fprintf(stderr, "cannot reach the accessibility bus\n");
        return 1;
    }
    int result = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::optional<Node> window;
    while (!(window = FindWindow(static_cast<guint>(pid), *dialog)) &&
           std::chrono::steady_clock::now() < deadline) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::optional<Node> form = window ? FormOf(*window, *dialog) : std::nullopt;
    if (window && form) {
        result = Check(*window, *form, *dialog);
        if (CheckModesByToggle(*form, *dialog) != 0) {
            result = 1;
        }
        const auto pidOf = static_cast<guint>(pid);
        if (!folder.empty() && (CheckJourney(pidOf, *window, *form, folder) != 0 ||
                                CheckRegionJourney(pidOf, *window, *form, folder) != 0)) {
            result = 1;
        }
    } else {
        std::printf(
            "FAULT: no window \"%.*s\" of process %ld on the accessibility bus after %ld s\n",
            static_cast<int>(dialog->caption.size()), dialog->caption.data(), pid, timeoutSeconds);
    }
    form.reset();
    window.reset();
    atspi_exit();
    return result;
}
