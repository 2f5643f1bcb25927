// Whether the graph's sound reaches an output: autoaudiosink falls back to a fake sink when it
// finds no sound output, and the session reports that as a silent output.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/gst/GstRuntime.h"
#include "tests/platform_gst/GstTestSupport.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

// While alive, no audio sink can be picked by autoaudiosink (as on a machine without sound): every
// audio sink's rank is lowered below what it looks at, and restored afterwards.
class NoSoundOutputs {
  public:
    NoSoundOutputs() {
        GList* features =
            gst_registry_get_feature_list(gst_registry_get(), GST_TYPE_ELEMENT_FACTORY);
        for (GList* item = features; item != nullptr; item = item->next) {
            auto* factory = GST_ELEMENT_FACTORY(item->data);
            const gchar* klass =
                gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
            const guint rank = gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory));
            if (klass != nullptr && std::string(klass).find("Sink") != std::string::npos &&
                std::string(klass).find("Audio") != std::string::npos && rank != GST_RANK_NONE) {
                lowered_.emplace_back(GST_PLUGIN_FEATURE(gst_object_ref(factory)), rank);
                gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);
            }
        }
        gst_plugin_feature_list_free(features);
    }
    ~NoSoundOutputs() {
        for (auto& [feature, rank] : lowered_) {
            gst_plugin_feature_set_rank(feature, rank);
            gst_object_unref(feature);
        }
    }
    NoSoundOutputs(const NoSoundOutputs&) = delete;
    NoSoundOutputs& operator=(const NoSoundOutputs&) = delete;

  private:
    std::vector<std::pair<GstPluginFeature*, guint>> lowered_;
};

AudioOutput OutputOf(const std::string& sinkDescription, const std::string& path) {
    test::PostRecorder events;
    GstMediaGraphFactory factory(events, sinkDescription);
    const std::unique_ptr<MediaSession> session = factory.Open(MediaSource{path}, {});
    EXPECT_NE(session, nullptr);
    return session ? session->GetAudioOutput() : AudioOutput::Device;
}

TEST(GstAudioOutputTest, FallbackToAFakeSinkIsASilentOutput) {
    gst::EnsureInitialized();
    test::TempFolder folder;
    const std::string path = (folder / "clip.wav").string();
    test::WriteFile(path, test::MakeCanonicalWav({1, 8000, 16}, 800));

    // A fake sink asked for by name is meant to be silent: not reported.
    EXPECT_EQ(OutputOf("fakesink sync=true", path), AudioOutput::Device);
    {
        NoSoundOutputs none;
        EXPECT_EQ(OutputOf("autoaudiosink", path), AudioOutput::Silent);
    }
}

}  // namespace
}  // namespace korvane
