/*
 * Carries the session's share of the host options over, turning each "no" sound flag into its
 * opposite and the FM capture's path into a flag.
 */
#include "host/run/run_options.h"

namespace host {

SessionOptions ToSessionOptions(const HostOptions& options) {
    SessionOptions s;
    s.profile = *options.machine;
    s.adlib = !options.noAdlib;
    s.soundBlaster = !options.noSoundBlaster;
    s.keys = options.keys;
    s.maxSeconds = options.maxSeconds;
    s.oplCore = options.oplCore;
    s.captureOpl = !options.oplCapture.empty();
    s.promptAtEnd = options.promptAtEnd;
    return s;
}

}  // namespace host
