/*
 * Gives the GStreamer tests their helpers. Calls posted from other threads gather in a queue under
 * a mutex, and the test waits for them by count and then runs them on its own thread. A short
 * pipeline writes a test AVI and reports success only if it reached end of stream. The object
 * tracker keeps a map of live objects by address between looks and brings it up to date from the
 * difference the leaks tracer reports, so its results depend on earlier calls.
 */
#include "tests/platform_gst/GstTestSupport.h"

#include <gst/gst.h>

#include <thread>

namespace korvane::test {

std::size_t PostRecorder::PostCount() const {
    std::lock_guard lock(mutex_);
    // The sum does not dip when calls are taken out to run: with 2 run and 3 waiting it is 5, and
    // after RunPosted it is 5 + 0.
    return posted_ + queue_.size();
}

bool PostRecorder::WaitForPosts(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested under the lock before the first wait, so posts that came earlier
    // count, and again after each wake-up, so a spurious one does no harm.
    return postedSignal_.wait_for(lock, timeout, [&] { return posted_ + queue_.size() >= count; });
}

int PostRecorder::RunPosted() {
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex_);
        // The calls are taken out under the lock but run after it is released. A call may
        // therefore Post again without deadlock; what it posts waits for the next RunPosted and is
        // not in this one's result.
        calls.swap(queue_);
        posted_ += calls.size();
    }
    for (auto& call : calls) {
        call();
    }
    return static_cast<int>(calls.size());
}

void PostRecorder::Post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
    }
    // Notifying after the lock is released spares the woken waiter from blocking at once on the
    // mutex.
    postedSignal_.notify_all();
}

bool MakeRawVideoAvi(const std::filesystem::path& path, int width, int height, int parN, int parD) {
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* mux = gst_element_factory_make("avimux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    if (pipeline == nullptr || source == nullptr || filter == nullptr || mux == nullptr ||
        sink == nullptr) {
        for (GstElement* e : {pipeline, source, filter, mux, sink}) {
            if (e != nullptr) {
                // A new element holds a floating reference. Sinking it makes it an ordinary one,
                // which the unref then drops, freeing the element.
                gst_object_unref(gst_object_ref_sink(e));
            }
        }
        return false;
    }
    // The source ends the stream after 5 buffers, half a second of video at 10 frames a second.
    // Without a limit it would run on and the wait for EOS below would time out.
    g_object_set(source, "num-buffers", 5, nullptr);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                        G_TYPE_INT, width, "height", G_TYPE_INT, height,
                                        "pixel-aspect-ratio", GST_TYPE_FRACTION, parN, parD,
                                        "framerate", GST_TYPE_FRACTION, 10, 1, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    // The filter holds its own reference to the caps, so this one must be dropped.
    gst_caps_unref(caps);
    g_object_set(sink, "location", path.c_str(), nullptr);
    // The bin sinks the elements' floating references and owns them from here, so releasing the
    // pipeline releases them too, also when linking fails.
    gst_bin_add_many(GST_BIN(pipeline), source, filter, mux, sink, nullptr);
    bool ok = gst_element_link_many(source, filter, mux, sink, nullptr);

    if (ok) {
        ok = gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    if (ok) {
        GstBus* bus = gst_element_get_bus(pipeline);
        // Blocks for up to 10 seconds. A null message means the time ran out, and that counts as
        // failure just as an error message does.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (message != nullptr) {
            gst_message_unref(message);
        }
        gst_object_unref(bus);
    }
    // An element must be in the NULL state before its last reference goes. This also closes the
    // file, and it runs on the failure paths as well.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

namespace {

// The leaks tracer, or nullptr when it is not active. A new reference.
GstTracer* LeaksTracer() {
    GList* tracers = gst_tracing_get_active_tracers();
    GstTracer* found = nullptr;
    for (GList* t = tracers; t != nullptr; t = t->next) {
        if (found == nullptr && g_strcmp0(G_OBJECT_TYPE_NAME(t->data), "GstLeaksTracer") == 0) {
            // Freeing the list drops a reference on each tracer in it, so the one handed back
            // needs a reference of its own.
            found = GST_TRACER(gst_object_ref(t->data));
        }
    }
    g_list_free_full(tracers, gst_object_unref);
    return found;
}

}  // namespace

GstObjectTracker::GstObjectTracker() : tracer_(LeaksTracer()) {
    if (tracer_ != nullptr) {
        g_signal_emit_by_name(tracer_, "activity-start-tracking");
    }
}

GstObjectTracker::~GstObjectTracker() {
    if (tracer_ != nullptr) {
        // Tracking is stopped while the reference is still held; the tracer may not be touched
        // after the unref.
        g_signal_emit_by_name(tracer_, "activity-stop-tracking");
        gst_object_unref(tracer_);
    }
}

std::map<std::string, int> GstObjectTracker::Alive() {
    std::map<std::string, int> alive;
    if (tracer_ == nullptr) {
        return alive;
    }
    // A checkpoint lists, by address and type, the objects created and removed since the previous
    // one. Alive are those created and not removed since the start.
    GstStructure* checkpoint = nullptr;
    g_signal_emit_by_name(tracer_, "activity-get-checkpoint", &checkpoint);
    if (checkpoint == nullptr) {
        return alive;
    }
    auto collect = [&](const char* field, std::map<std::string, std::string>& into) {
        const GValue* list = gst_structure_get_value(checkpoint, field);
        // A missing field gives a null list, which is read as empty.
        for (guint i = 0; list != nullptr && i < gst_value_list_get_size(list); ++i) {
            const GstStructure* entry = gst_value_get_structure(gst_value_list_get_value(list, i));
            const gchar* address = gst_structure_get_string(entry, "address");
            const gchar* type = gst_structure_get_string(entry, "type-name");
            into[address != nullptr ? address : ""] = type != nullptr ? type : "?";
        }
    };
    std::map<std::string, std::string> removed;
    collect("objects-created-list", created_);
    collect("objects-removed-list", removed);
    gst_structure_free(checkpoint);
    for (const auto& entry : removed) {
        // Removals are applied after the creations have been merged, so an object made and freed
        // between two looks, being in both lists, drops out. With A and B created and A removed,
        // only B is counted. Erasing an unknown address does nothing.
        created_.erase(entry.first);
    }
    for (const auto& [address, type] : created_) {
        ++alive[type];
    }
    return alive;
}

bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it is tried at least once even with a zero
    // timeout, and once more after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace korvane::test
