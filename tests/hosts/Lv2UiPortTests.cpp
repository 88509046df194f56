// The LV2's editor, opened as a host opens it (its X11 UI in a window of ours, instance access),
// sends parameter changes made other than through the ports to the host's ports through the UI's
// write function, so that the host's controls and the editor agree. Runs under xvfb-run.
#include "tests/hosts/Lv2PortHost.h"
#include "processor/FactoryPresets.h"
#include "processor/ParameterTable.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <map>
#include <string>
#include <thread>

// Last: its macros (None, Bool, ...) clash with names in the headers above.
#include <X11/Xlib.h>

using namespace tevr;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    struct Written
    {
        std::map<uint32_t, float> values;
        int count = 0;
    };

    class OpenUi
    {
    public:
        OpenUi (Lv2PortHost& host, Written& written)
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return;

            // As GUI toolkits do for their hosts: a plug-in's requests for what a window manager
            // would provide fail on a bare display, and Xlib's own handler would end the process.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
            XSync (display, False); // the plug-in's own connection must find the window

            auto* uis = lilv_plugin_get_uis (host.getPlugin());
            const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
            auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
            library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
            lilv_free (path);
            lilv_uis_free (uis);

            auto* getDescriptor =
                library != nullptr
                    ? reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (library, "lv2ui_descriptor"))
                    : nullptr;
            descriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;

            if (descriptor == nullptr)
                return;

            const LV2_Feature instanceAccess{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (host.getInstance())};
            const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*> (parent)};
            const LV2_Feature mapFeature{LV2_URID__map, host.getMap()};
            const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
            const LV2_Feature* features[] = {&instanceAccess, &parentFeature, &mapFeature, &idleFeature, nullptr};

            LV2UI_Widget widget = nullptr;
            handle = descriptor->instantiate (
                descriptor, TEVR_LV2_URI, TEVR_LV2_BUNDLE,
                [] (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
                {
                    auto& w = *static_cast<Written*> (controller);
                    ASSERT_EQ (protocol, 0u);
                    ASSERT_EQ (size, sizeof (float));
                    w.values[port] = *static_cast<const float*> (buffer);
                    ++w.count;
                },
                &written, &widget, features);

            if (handle != nullptr)
                idleInterface =
                    static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        }

        ~OpenUi()
        {
            if (handle != nullptr)
                descriptor->cleanup (handle);
            if (display != nullptr)
            {
                XDestroyWindow (display, parent);
                XCloseDisplay (display);
            }
            if (library != nullptr)
                dlclose (library);
        }

        bool isOpen() const { return handle != nullptr && idleInterface != nullptr; }

        void idle()
        {
            for (int i = 0; i < 5; ++i)
                idleInterface->idle (handle);
        }

    private:
        Display* display = nullptr;
        Window parent = 0;
        void* library = nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle handle = nullptr;
        const LV2UI_Idle_Interface* idleInterface = nullptr;
    };

    uint32_t portIndex (Lv2PortHost& host, const char* symbol)
    {
        auto* node = lilv_new_string (host.getWorld(), symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (host.getPlugin(), node);
        lilv_node_free (node);
        return port != nullptr ? lilv_port_get_index (host.getPlugin(), port) : UINT32_MAX;
    }
} // namespace

TEST (Lv2UiPortTest, ChangesMadeOtherThanThroughThePortsReachTheHostsPorts)
{
    Lv2PortHost host (TEVR_LV2_BUNDLE, TEVR_LV2_URI, sampleRate, blockSize);
    ASSERT_TRUE (host.isLoaded());

    // The host's audio thread, apart from the UI's thread (this one) and from the thread that
    // restores a state.
    const auto runBlocks = [&host]
    {
        std::thread (
            [&host]
            {
                std::vector<float> in ((size_t) blockSize, 0.0f), out ((size_t) blockSize);
                for (int i = 0; i < 4; ++i)
                    host.runBlock (in.data(), out.data(), blockSize);
            })
            .join();
    };

    runBlocks();
    Written written;
    {
        OpenUi ui (host, written);
        ASSERT_TRUE (ui.isOpen()) << "no X display (run under xvfb-run) or no LV2 UI";

        // On opening, the host's controls get the values the editor shows.
        ui.idle();
        for (auto* id : ParameterIDs::all)
            EXPECT_EQ (written.values.count (portIndex (host, id)), 1u) << id;
        EXPECT_EQ (written.values[portIndex (host, ParameterIDs::gain)], 3.0f);

        // A preset loaded through the state (as a host's own preset menu or a session does):
        // the ports follow it.
        written = {};
        auto* presetUri = lilv_new_uri (host.getWorld(), TEVR_LV2_URI "/presets/high-gain");
        lilv_world_load_resource (host.getWorld(), presetUri);
        auto* state = lilv_state_new_from_world (host.getWorld(), host.getMap(), presetUri);
        lilv_node_free (presetUri);
        ASSERT_NE (state, nullptr);
        std::thread ([&] { lilv_state_restore (state, host.getInstance(), nullptr, nullptr, 0, nullptr); }).join();
        lilv_state_free (state);
        runBlocks();
        ui.idle();

        const auto* preset = FactoryPresets::find ("High Gain");
        ASSERT_NE (preset, nullptr);
        for (size_t p = 0; p < FactoryPresets::numParameters; ++p)
        {
            const auto port = portIndex (host, ParameterIDs::all[p]);
            if (written.values.count (port) != 0)
                EXPECT_EQ (written.values[port], preset->values[p]) << ParameterIDs::all[p];
        }
        EXPECT_EQ (written.values[portIndex (host, ParameterIDs::gain)], 9.0f);
        EXPECT_EQ (written.values[portIndex (host, ParameterIDs::mode)], 0.0f);

        // A change the host made through a port is the host's own: it is not written back.
        written = {};
        *host.controlInput (ParameterIDs::master) = 8.0f;
        runBlocks();
        ui.idle();
        EXPECT_EQ (written.count, 0);
    }
}
