// Walks the accessible tree of a running main window over AT-SPI, as a screen reader does, and
// checks every control of its template: the role and the name it is announced with, and for the
// fields the text a screen reader reads out. Then chooses each mode through its radio's Toggle
// action and checks that the mode's controls show.
//
//   korvane_atspi_check --pid PID [--timeout SECONDS]
//
// Needs DBUS_SESSION_BUS_ADDRESS of a session with the accessibility bus. Exit status: 0 when
// every control matches, 1 when one does not or the window never appears, 2 for a usage error.

#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
        case ControlKind::MarksTable:
            // Composite views with seam tests of their own; not swept here yet.
            break;
    }
    return ATSPI_ROLE_INVALID;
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

// The main window of the application with process id pid, once it shows all its controls.
std::optional<Node> FindWindow(guint pid, const korvane::res::DialogTemplate& dialog) {
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) {
        return std::nullopt;
    }
    atspi_accessible_clear_cache(desktop.get());
    for (Node& application : ChildrenOf(desktop.get())) {
        GError* error = nullptr;
        const guint applicationPid =
            atspi_accessible_get_process_id(application.object.get(), &error);
        Forget(error);
        if (applicationPid != pid) {
            continue;
        }
        for (Node& window : ChildrenOf(application.object.get())) {
            GError* countError = nullptr;
            const gint count = atspi_accessible_get_child_count(window.object.get(), &countError);
            Forget(countError);
            if (window.name == dialog.caption &&
                count >= static_cast<gint>(dialog.controls.size())) {
                return std::move(window);
            }
        }
    }
    return std::nullopt;
}

int Check(const Node& window, const korvane::res::DialogTemplate& dialog) {
    int faults = 0;
    std::printf("window \"%s\" (%s)\n", window.name.c_str(), RoleName(window.role).c_str());
    // The main window is a normal application window, not a dialog.
    if (window.role != ATSPI_ROLE_FRAME) {
        std::printf("FAULT: the window is announced as %s, not as a frame\n",
                    RoleName(window.role).c_str());
        ++faults;
    }
    std::vector<Node> children = ChildrenOf(window.object.get());
    std::vector<bool> used(children.size(), false);
    for (const ControlTemplate& control : dialog.controls) {
        const std::string name = ShownNameOf(control);
        const AtspiRole role = RoleOf(control.kind);
        if (role == ATSPI_ROLE_INVALID) {
            // Its container (a filler holding the drawing and its scroll bar) or the table itself.
            for (std::size_t i = 0; i < children.size(); ++i) {
                const bool container = control.kind == ControlKind::Waveform &&
                                       children[i].role == ATSPI_ROLE_FILLER &&
                                       children[i].name.empty();
                if (!used[i] && (container || children[i].name == name)) {
                    used[i] = true;
                    break;
                }
            }
            continue;
        }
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

bool DoToggle(AtspiAccessible* object) {
    Ref<AtspiAction> action(atspi_accessible_get_action_iface(object));
    if (!action) {
        return false;
    }
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(action.get(), &error);
    Forget(error);
    for (gint i = 0; i < count; ++i) {
        const std::string name = Take(atspi_action_get_action_name(action.get(), i, &error));
        Forget(error);
        if (g_ascii_strcasecmp(name.c_str(), "Toggle") == 0) {
            const gboolean done = atspi_action_do_action(action.get(), i, &error);
            Forget(error);
            return done != FALSE;
        }
    }
    return false;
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
                          {r::IDC_MODE_BY_TIME, r::IDC_SPLIT_SECONDS}};
    auto spec = [&dialog](int id) -> const ControlTemplate& {
        for (const ControlTemplate& control : dialog.controls) {
            if (control.id == id) {
                return control;
            }
        }
        std::abort();
    };
    int faults = 0;
    for (int chosen : {1, 0, 2, 1, 0}) {
        const ControlTemplate& radio = spec(modes[chosen].radio);
        const std::string name = r::AccessibleName(radio);
        const std::optional<Node> node = ChildNamed(window, ATSPI_ROLE_RADIO_BUTTON, name);
        if (!node || !DoToggle(node->object.get())) {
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

}  // namespace

int main(int argc, char** argv) {
    long pid = 0;
    long timeoutSeconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--pid") {
            pid = std::strtol(argv[i + 1], nullptr, 10);
        } else if (option == "--timeout") {
            timeoutSeconds = std::strtol(argv[i + 1], nullptr, 10);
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
    if (window) {
        result = Check(*window, *dialog);
        if (CheckModesByToggle(*window, *dialog) != 0) {
            result = 1;
        }
    } else {
        std::printf(
            "FAULT: no window \"%.*s\" of process %ld on the accessibility bus after %ld s\n",
            static_cast<int>(dialog->caption.size()), dialog->caption.data(), pid, timeoutSeconds);
    }
    window.reset();
    atspi_exit();
    return result;
}
