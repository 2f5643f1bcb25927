/*
 * Tells silent fallback from real output by walking the sink's element tree twice: an outer walk
 * looks for an autoaudiosink, an inner one for a fakesink within it.
 */
#include "platform/gst/GstAudioOutput.h"

#include <cstring>

namespace korvane::gst {

namespace {

// Compares the factory's name, not the element's own, which a pipeline description can set freely.
bool MadeBy(GstElement* element, const char* factoryName) {
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory != nullptr &&
           std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), factoryName) == 0;
}

// Whether fn holds for any element inside bin, at any depth.
template <typename Predicate>
bool AnyElementInside(GstBin* bin, Predicate fn) {
    bool found = false;
    GstIterator* it = gst_bin_iterate_recurse(bin);
    GValue item = G_VALUE_INIT;
    bool done = false;
    while (!done && !found) {
        switch (gst_iterator_next(it, &item)) {
            case GST_ITERATOR_OK:
                found = fn(GST_ELEMENT(g_value_get_object(&item)));
                g_value_reset(&item);
                break;
            // The bin's children changed during the walk: start over, so fn may see an element
            // twice.
            case GST_ITERATOR_RESYNC:
                gst_iterator_resync(it);
                break;
            // Both the end and an iterator error land here; an error thus counts as not found.
            default:
                done = true;
                break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

bool AutoSinkFellBack(GstElement* element) {
    if (!MadeBy(element, "autoaudiosink") || !GST_IS_BIN(element)) {
        return false;
    }
    return AnyElementInside(GST_BIN(element),
                            [](GstElement* child) { return MadeBy(child, "fakesink"); });
}

}  // namespace

bool PlaysIntoFallbackSink(GstElement* audioSink) {
    if (audioSink == nullptr) {
        return false;
    }
    // The recursive walk below yields only what is inside the bin, so the sink itself is tested
    // first.
    if (AutoSinkFellBack(audioSink)) {
        return true;
    }
    return GST_IS_BIN(audioSink) && AnyElementInside(GST_BIN(audioSink), &AutoSinkFellBack);
}

}  // namespace korvane::gst
