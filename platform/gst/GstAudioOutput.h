#pragma once

#include <gst/gst.h>

namespace korvane::gst {

// True when an autoaudiosink in audioSink (the sink itself or any element inside it) found no
// usable sound output and plays into the fake sink it falls back to. autoaudiosink picks its
// output on the way to READY, so ask once the sink is at least READY. A fake sink asked for by
// name does not count: that one is meant to be silent.
bool PlaysIntoFallbackSink(GstElement* audioSink);

}  // namespace korvane::gst
