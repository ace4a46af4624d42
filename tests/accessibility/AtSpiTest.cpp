// The program's window as a screen reader reads it: through AT-SPI, from the real program on a
// virtual X server of the test's own under Openbox, over a private session bus that starts the
// accessibility bus and its registry as a desktop session does. Every control of the explorer
// page has its role and a Russian name, the gauge its value, the page tabs theirs.
#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/harness/Process.h"
#include "tests/support/harness/XvfbDisplay.h"

// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>

namespace {

std::string Take(gchar* s)
{
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

// What AT-SPI says of one object and everything below it.
struct Node {
    AtspiAccessible* object = nullptr;
    AtspiRole role = ATSPI_ROLE_INVALID;
    std::string roleName, name, description;
    std::vector<Node> children;
};

Node Read(AtspiAccessible* a, int depth = 0)
{
    Node n;
    n.object = a;
    n.role = atspi_accessible_get_role(a, nullptr);
    n.roleName = Take(atspi_accessible_get_role_name(a, nullptr));
    n.name = Take(atspi_accessible_get_name(a, nullptr));
    n.description = Take(atspi_accessible_get_description(a, nullptr));
    const int count = depth < 12 ? atspi_accessible_get_child_count(a, nullptr) : 0;
    for (int i = 0; i < count; ++i)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr))
            n.children.push_back(Read(child, depth + 1));
    return n;
}

void Release(Node& n)
{
    for (Node& c : n.children)
        Release(c);
    if (n.object)
        g_object_unref(n.object);
}

void Print(const Node& n, std::string& out, int depth = 0)
{
    out += std::string(depth * 2, ' ') + n.roleName + " «" + n.name + "» " + n.description + "\n";
    for (const Node& c : n.children)
        Print(c, out, depth + 1);
}

const Node* Find(const Node& n, const std::function<bool(const Node&)>& match)
{
    if (match(n))
        return &n;
    for (const Node& c : n.children)
        if (const Node* found = Find(c, match))
            return found;
    return nullptr;
}

bool Cyrillic(const std::string& s)
{
    // Cyrillic letters in UTF-8 start with 0xD0 or 0xD1.
    for (unsigned char c : s)
        if (c == 0xD0 || c == 0xD1)
            return true;
    return false;
}

// The accessible application called `name` on the desktop, once it has a window; waits a bounded
// time for the program to come up on the bus.
AtspiAccessible* WaitForApplication(const std::string& name)
{
    for (int attempt = 0; attempt < 300; ++attempt) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const int count = desktop ? atspi_accessible_get_child_count(desktop, nullptr) : 0;
        for (int i = 0; i < count; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app)
                continue;
            if (Take(atspi_accessible_get_name(app, nullptr)) == name && atspi_accessible_get_child_count(app, nullptr) > 0) {
                g_object_unref(desktop);
                return app;
            }
            g_object_unref(app);
        }
        if (desktop)
            g_object_unref(desktop);
        usleep(100000);
    }
    return nullptr;
}

}  // namespace

TEST(AtSpi, EveryControlOfTheExplorerPageHasItsRoleAndARussianName)
{
    char home[] = "/tmp/kestrane-atspi-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    const std::string dir = home;
    struct Cleanup {
        std::string dir;
        ~Cleanup() { std::system(("rm -rf " + dir).c_str()); }
    } cleanup{dir};
    const std::map<std::string, std::string> privateHome = {
        {"HOME", dir}, {"XDG_CONFIG_HOME", dir + "/config"}, {"XDG_CACHE_HOME", dir + "/cache"},
        {"XDG_RUNTIME_DIR", dir}, {"XDG_DATA_HOME", dir + "/data"}};

    harness::XvfbDisplay x(1280, 1024);
    if (!x.Ok())
        GTEST_SKIP() << "no virtual X server (Xvfb) could start";
    auto withDisplay = privateHome;
    withDisplay["DISPLAY"] = x.Name();
    std::vector<std::string> environment;
    for (const auto& [name, value] : withDisplay)
        environment.push_back(name + "=" + value);
    harness::Process::Setup setup;
    setup.environment = environment;
    setup.ownSession = true;
    harness::Process openbox({"openbox", "--sm-disable"}, setup);

    // The session bus: dbus-daemon writes its address once it listens.
    setup.notice = true;
    harness::Process bus({"dbus-daemon", "--session", "--nofork", "--print-address=3"}, setup);
    const std::string address = bus.ReadNotice(20000);
    if (address.empty())
        GTEST_SKIP() << "no private session bus (dbus-daemon) could start";

    for (const auto& [name, value] : withDisplay)
        setenv(name.c_str(), value.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    if (atspi_init() > 1)
        GTEST_SKIP() << "AT-SPI could not reach the accessibility bus";

    const pid_t program = x.Start(KESTRANE_BIN, dir);
    ASSERT_GT(program, 0);
    struct Stop {
        harness::XvfbDisplay& x;
        pid_t pid;
        ~Stop() { x.Stop(pid, SIGTERM); }
    } stop{x, program};
    ASSERT_NE(x.WaitForWindow("Form1"), 0u) << "the window never came";
    AtspiAccessible* app = WaitForApplication("kestrane");
    if (!app)
        GTEST_SKIP() << "the program never reached the accessibility registry (at-spi-bus-launcher, at-spi2-registryd)";

    Node tree = Read(app);
    struct ReleaseTree {
        Node& tree;
        ~ReleaseTree() { Release(tree); }
    } releaseTree{tree};
    std::string dump;
    Print(tree, dump);
    SCOPED_TRACE("the tree as read:\n" + dump);

    // The page tabs in their list, and the explorer page.
    const Node* tabs = Find(tree, [](const Node& n) { return n.role == ATSPI_ROLE_PAGE_TAB_LIST; });
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> tabNames;
    for (const Node& c : tabs->children)
        if (c.role == ATSPI_ROLE_PAGE_TAB)
            tabNames.push_back(c.name);
    EXPECT_EQ(tabNames, (std::vector<std::string>{"Множества Мандельброта и Жюлиа", "Краткая теория фракталов",
                                                  "О программе"}));
    const Node* page = Find(*tabs, [](const Node& n) {
        return n.role == ATSPI_ROLE_PANEL && n.name == "Множества Мандельброта и Жюлиа";
    });
    ASSERT_NE(page, nullptr);

    // Every control of the page: a role that says what it is, and a Russian name. The readout
    // of C is called by the C it shows, and none is shown before the mouse comes.
    const auto readout = [](const Node& n) {
        return n.role == ATSPI_ROLE_LABEL && n.description.rfind("Число С", 0) == 0;
    };
    ASSERT_GE(page->children.size(), 20u);
    for (const Node& c : page->children) {
        SCOPED_TRACE(c.roleName + " «" + c.name + "»");
        EXPECT_NE(c.role, ATSPI_ROLE_INVALID);
        EXPECT_NE(c.role, ATSPI_ROLE_UNKNOWN);
        EXPECT_NE(c.role, ATSPI_ROLE_FILLER);
        if (!readout(c)) {
            EXPECT_TRUE(Cyrillic(c.name));
        }
        for (const Node& item : c.children) {
            EXPECT_EQ(item.role, ATSPI_ROLE_RADIO_BUTTON);
            EXPECT_FALSE(item.name.empty());
        }
    }
    struct Expected {
        AtspiRole role;
        const char* name;
        int count;
    };
    const Expected expected[] = {
        {ATSPI_ROLE_IMAGE, "Множество Мандельброта", 1},
        {ATSPI_ROLE_IMAGE, "Множество Жюлиа", 1},
        {ATSPI_ROLE_IMAGE, "Эскиз множества Жюлиа", 1},
        {ATSPI_ROLE_PROGRESS_BAR, "Ход построения", 1},
        {ATSPI_ROLE_STATUS_BAR, "Строка состояния", 1},
        {ATSPI_ROLE_PUSH_BUTTON, "Масштаб 1:1", 1},
        {ATSPI_ROLE_PUSH_BUTTON, "Масштаб 9:1", 2},
        {ATSPI_ROLE_PUSH_BUTTON, "Сохранить", 2},
        {ATSPI_ROLE_PUSH_BUTTON, "Разрешение", 1},
        {ATSPI_ROLE_PUSH_BUTTON, "Построить", 1},
        {ATSPI_ROLE_PANEL, "Количество цветов", 1},
        {ATSPI_ROLE_PANEL, "Очередность цветов", 1},
        {ATSPI_ROLE_LABEL, "Ручной ввод \"С\":", 1},
        {ATSPI_ROLE_TEXT, "Действительная часть числа С", 1},
        {ATSPI_ROLE_TEXT, "Мнимая часть числа С", 1},
    };
    for (const Expected& e : expected) {
        int found = 0;
        for (const Node& c : page->children)
            found += c.role == e.role && c.name == e.name;
        EXPECT_EQ(found, e.count) << e.name;
    }
    // Buttons that share a caption say which picture they work on.
    for (const char* caption : {"Масштаб 9:1", "Сохранить"}) {
        std::vector<std::string> descriptions;
        for (const Node& c : page->children)
            if (c.name == caption)
                descriptions.push_back(c.description);
        ASSERT_EQ(descriptions.size(), 2u);
        EXPECT_NE(descriptions[0].find("Мандельброта"), std::string::npos) << caption;
        EXPECT_NE(descriptions[1].find("Жюлиа"), std::string::npos) << caption;
    }

    // The gauge holds its value: full after the start-up renders.
    const Node* gauge = Find(*page, [](const Node& n) { return n.role == ATSPI_ROLE_PROGRESS_BAR; });
    ASSERT_NE(gauge, nullptr);
    AtspiValue* value = atspi_accessible_get_value_iface(gauge->object);
    ASSERT_NE(value, nullptr);
    EXPECT_GT(atspi_value_get_maximum_value(value, nullptr), 0);
    EXPECT_EQ(atspi_value_get_current_value(value, nullptr), atspi_value_get_maximum_value(value, nullptr));
    EXPECT_EQ(atspi_value_get_minimum_value(value, nullptr), 0);
    g_object_unref(value);

    // The caption over the fields for C labels the first field.
    const Node* real = Find(*page, [](const Node& n) { return n.name == "Действительная часть числа С"; });
    ASSERT_NE(real, nullptr);
    std::string labelledBy;
    if (GArray* relations = atspi_accessible_get_relation_set(real->object, nullptr)) {
        for (guint i = 0; i < relations->len; ++i) {
            AtspiRelation* r = g_array_index(relations, AtspiRelation*, i);
            if (atspi_relation_get_relation_type(r) == ATSPI_RELATION_LABELLED_BY && atspi_relation_get_n_targets(r) > 0) {
                AtspiAccessible* label = atspi_relation_get_target(r, 0);
                labelledBy = Take(atspi_accessible_get_name(label, nullptr));
                g_object_unref(label);
            }
            g_object_unref(r);
        }
        g_array_free(relations, TRUE);
    }
    EXPECT_EQ(labelledBy, "Ручной ввод \"С\":");

    // The status line's text reaches a screen reader as it changes: the pointer over the
    // Mandelbrot «Масштаб 9:1» button puts its hint there, and the line's new name comes as an
    // event. Bounded: the program learns of the listener over the bus in its own time.
    static std::vector<std::string> statusNames;
    AtspiEventListener* listener = atspi_event_listener_new_simple(
        [](const AtspiEvent* event) {
            if (event->source && atspi_accessible_get_role(event->source, nullptr) == ATSPI_ROLE_STATUS_BAR)
                statusNames.push_back(Take(atspi_accessible_get_name(event->source, nullptr)));
        },
        nullptr);
    ASSERT_TRUE(atspi_event_listener_register(listener, "object:property-change:accessible-name", nullptr));
    const Node* zoom = Find(*page, [](const Node& n) { return n.name == "Масштаб 9:1"; });
    const Node* save = Find(*page, [](const Node& n) { return n.name == "Сохранить"; });
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(save, nullptr);
    const auto centre = [](const Node& n, int& px, int& py) {
        AtspiComponent* component = atspi_accessible_get_component_iface(n.object);
        AtspiRect* r = component ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr) : nullptr;
        px = r ? r->x + r->width / 2 : 0;
        py = r ? r->y + r->height / 2 : 0;
        g_free(r);
        if (component)
            g_object_unref(component);
    };
    int zx = 0, zy = 0, sx = 0, sy = 0;
    centre(*zoom, zx, zy);
    centre(*save, sx, sy);
    const std::string hint = "Левой кнопкой мыши выберите нужный квадрат";
    bool heard = false;
    for (int attempt = 0; attempt < 100 && !heard; ++attempt) {
        // Off the button and back on, so that every round changes the line.
        XWarpPointer(x.Display(), 0, DefaultRootWindow(x.Display()), 0, 0, 0, 0, sx, sy);
        XFlush(x.Display());
        usleep(50000);
        XWarpPointer(x.Display(), 0, DefaultRootWindow(x.Display()), 0, 0, 0, 0, zx, zy);
        XFlush(x.Display());
        for (int i = 0; i < 10; ++i) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            usleep(10000);
        }
        for (const std::string& n : statusNames)
            heard = heard || n == hint;
    }
    EXPECT_TRUE(heard) << "the status line's text never reached the screen reader";
    atspi_event_listener_deregister(listener, "object:property-change:accessible-name", nullptr);
    g_object_unref(listener);
    g_object_unref(app);
    atspi_exit();
}
