// GLib's headers name struct members `signals`, which Qt defines as a macro: they come first.
#include <atspi/atspi.h>

#include "AtspiTextInsertion.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace {

// Time-outs of one call in milliseconds; the second applies to an application that has just
// started.
constexpr int callTimeoutMs = 1000;
constexpr int startupCallTimeoutMs = 2000;
// The most elements the focus search visits in one application.
constexpr int maximumVisitedElements = 4000;

struct GObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T> using GRef = std::unique_ptr<T, GObjectUnref>;

// Collects the error of one libatspi call; true when there was one.
class CallError
{
public:
    ~CallError() { g_clear_error(&m_error); }
    GError **out()
    {
        g_clear_error(&m_error);
        return &m_error;
    }
    bool failed() const { return m_error != nullptr; }

private:
    GError *m_error = nullptr;
};

bool busAvailable()
{
    // atspi_init can be called once only; when it cannot reach the bus, libatspi must not be
    // used any further in this process.
    static const bool available = [] {
        const int status = atspi_init();
        if (status == 0 || status == 1) {
            atspi_set_timeout(callTimeoutMs, startupCallTimeoutMs);
            return true;
        }
        return false;
    }();
    return available;
}

bool hasState(AtspiAccessible *accessible, AtspiStateType state)
{
    GRef<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

GRef<AtspiAccessible> applicationWithProcessId(qint64 processId)
{
    GRef<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return nullptr;
    CallError error;
    const int count = atspi_accessible_get_child_count(desktop.get(), error.out());
    for (int i = 0; i < count && !error.failed(); ++i) {
        CallError childError;
        GRef<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), i, childError.out()));
        if (!application)
            continue;
        CallError pidError;
        const guint pid = atspi_accessible_get_process_id(application.get(), pidError.out());
        if (!pidError.failed() && static_cast<qint64>(pid) == processId)
            return application;
    }
    return nullptr;
}

// The state that tells that an element is on the screen. GTK 4 (4.8) sets SHOWING on its windows
// only and leaves hidden widgets off the bus: below its windows VISIBLE stands for it.
AtspiStateType shownState(AtspiAccessible *application)
{
    CallError error;
    gchar *toolkit = atspi_accessible_get_toolkit_name(application, error.out());
    const bool gtk = toolkit && g_ascii_strcasecmp(toolkit, "GTK") == 0;
    g_free(toolkit);
    if (!gtk)
        return ATSPI_STATE_SHOWING;
    gchar *version = atspi_accessible_get_toolkit_version(application, error.out());
    const bool gtk4OrLater = version && g_ascii_strtoull(version, nullptr, 10) >= 4;
    g_free(version);
    return gtk4OrLater ? ATSPI_STATE_VISIBLE : ATSPI_STATE_SHOWING;
}

// Depth-first search for the element with the focused state below `root`, through elements with
// the `shown` state only. `budget` counts the elements that may still be visited.
GRef<AtspiAccessible> focusedBelow(AtspiAccessible *root, AtspiStateType shown, int &budget)
{
    CallError error;
    const int count = atspi_accessible_get_child_count(root, error.out());
    for (int i = 0; i < count && !error.failed() && budget > 0; ++i) {
        --budget;
        CallError childError;
        GRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(root, i, childError.out()));
        if (!child)
            continue;
        GRef<AtspiStateSet> states(atspi_accessible_get_state_set(child.get()));
        if (!states || !atspi_state_set_contains(states.get(), shown))
            continue;
        if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED))
            return child;
        if (auto found = focusedBelow(child.get(), shown, budget))
            return found;
    }
    return nullptr;
}

// The focused element of the application: searched in its active window first, then in the
// others.
GRef<AtspiAccessible> focusedElement(AtspiAccessible *application)
{
    int budget = maximumVisitedElements;
    const AtspiStateType shown = shownState(application);
    CallError error;
    const int count = atspi_accessible_get_child_count(application, error.out());
    QList<int> order;
    for (int i = 0; i < count && !error.failed(); ++i) {
        CallError childError;
        GRef<AtspiAccessible> window(atspi_accessible_get_child_at_index(application, i, childError.out()));
        if (window && hasState(window.get(), ATSPI_STATE_ACTIVE))
            order.prepend(i);
        else
            order.append(i);
    }
    for (int i : order) {
        if (budget <= 0)
            break;
        CallError childError;
        GRef<AtspiAccessible> window(atspi_accessible_get_child_at_index(application, i, childError.out()));
        if (!window)
            continue;
        if (hasState(window.get(), ATSPI_STATE_FOCUSED))
            return window;
        if (auto found = focusedBelow(window.get(), shown, budget))
            return found;
    }
    return nullptr;
}

// Qt counts the length of inserted text in UTF-16 units; ATK-based toolkits (GTK and the
// browsers) in UTF-8 bytes.
int insertionLength(AtspiAccessible *application, const QString &text, const QByteArray &utf8)
{
    CallError error;
    gchar *toolkit = atspi_accessible_get_toolkit_name(application, error.out());
    const bool qt = toolkit && g_ascii_strcasecmp(toolkit, "Qt") == 0;
    g_free(toolkit);
    return qt ? static_cast<int>(text.size()) : static_cast<int>(utf8.size());
}

// The application with `processId` on the bus; never this process.
GRef<AtspiAccessible> applicationOf(qint64 processId)
{
    if (processId <= 0 || processId == QCoreApplication::applicationPid() || !busAvailable())
        return nullptr;
    return applicationWithProcessId(processId);
}

// Roles of elements that take text only when they say they are EDITABLE, whatever interfaces
// they list: text views and fields (GTK lists EditableText on a view that only shows its text),
// the document of a web page (a browser fetches the clipboard on Ctrl+V even there) and controls
// that act.
bool roleTakesTextOnlyWhenEditable(AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_LINK:
        return true;
    default:
        return false;
    }
}

// Whether `element` takes text, judged by its states before its interfaces: a READ_ONLY element
// takes none and an EDITABLE one does; of the others, one of a role above takes none and one with
// the EditableText interface does. A terminal or a widget that draws its own text (Emacs) tells
// nothing either way.
FocusedElementText textTakenBy(AtspiAccessible *element)
{
    GRef<AtspiStateSet> states(atspi_accessible_get_state_set(element));
    if (!states)
        return FocusedElementText::unknown;
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_READ_ONLY))
        return FocusedElementText::takesNoText;
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_EDITABLE))
        return FocusedElementText::takesText;
    CallError error;
    const AtspiRole role = atspi_accessible_get_role(element, error.out());
    if (!error.failed() && roleTakesTextOnlyWhenEditable(role))
        return FocusedElementText::takesNoText;
    GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(element));
    return editable ? FocusedElementText::takesText : FocusedElementText::unknown;
}

} // namespace

FocusedElementText AtspiTextInsertion::focusedElementText(qint64 processId)
{
    GRef<AtspiAccessible> application = applicationOf(processId);
    GRef<AtspiAccessible> focused = application ? focusedElement(application.get()) : nullptr;
    return focused ? textTakenBy(focused.get()) : FocusedElementText::unknown;
}

AccessibleInsertionResult AtspiTextInsertion::insertIntoFocusedElement(qint64 processId, const QString &text)
{
    GRef<AtspiAccessible> application = applicationOf(processId);
    if (!application)
        return AccessibleInsertionResult::noFocusedElement;
    GRef<AtspiAccessible> focused = focusedElement(application.get());
    if (!focused)
        return AccessibleInsertionResult::noFocusedElement;
    // A view that takes no text may still accept the call and drop the text (GTK 3 does).
    if (textTakenBy(focused.get()) == FocusedElementText::takesNoText)
        return AccessibleInsertionResult::refused;

    GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(focused.get()));
    GRef<AtspiText> textInterface(atspi_accessible_get_text_iface(focused.get()));
    if (!editable || !textInterface)
        return AccessibleInsertionResult::refused;

    CallError error;
    int start = 0;
    int end = 0;
    const int selections = atspi_text_get_n_selections(textInterface.get(), error.out());
    if (!error.failed() && selections > 0) {
        AtspiRange *range = atspi_text_get_selection(textInterface.get(), 0, error.out());
        if (range) {
            start = std::min(range->start_offset, range->end_offset);
            end = std::max(range->start_offset, range->end_offset);
            g_free(range);
        }
    }
    if (end <= start) {
        start = end = atspi_text_get_caret_offset(textInterface.get(), error.out());
        if (error.failed() || start < 0)
            return AccessibleInsertionResult::refused;
    }
    if (end > start && !atspi_editable_text_delete_text(editable.get(), start, end, error.out()))
        return AccessibleInsertionResult::refused;

    const QByteArray utf8 = text.toUtf8();
    const int length = insertionLength(application.get(), text, utf8);
    if (!atspi_editable_text_insert_text(editable.get(), start, utf8.constData(), length, error.out())
        || error.failed())
        return AccessibleInsertionResult::refused;
    return AccessibleInsertionResult::inserted;
}
