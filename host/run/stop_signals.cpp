/*
 * Turns stop signals into a power-off of the virtual machine: the handler only stores the signal
 * number, and fire(), run by the scheduler in virtual time, finds it and asks for the power-off.
 * The constructor installs the handlers and the destructor restores the previous ones; watch()
 * supplies the machine fire() needs.
 */
#include "host/run/stop_signals.h"

namespace host {
namespace {

// Global because a signal handler receives no object; it keeps the first signal, and 0 means none.
volatile std::sig_atomic_t g_received = 0;

extern "C" void OnStopSignal(int signal) {
    if (g_received == 0) {
        g_received = signal;
        return;
    }
    // Further writes to a closed pipe raise SIGPIPE again, so a repeat is no second request to
    // stop.
    if (signal == SIGPIPE) return;
    // Asked again: the default action, at once.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while its own handler runs, the signal takes effect once this function returns.
    raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
    g_received = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked open or write returns EINTR
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &previous_[i]);
        // One the run was started to ignore (nohup, a background job of a
        // script) stays ignored.
        if (previous_[i].sa_handler == SIG_IGN) sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    g_received = 0;
}

void StopSignals::watch(pc::Machine& machine) {
    machine_ = &machine;
    machine.scheduler().add(*this);
    due = machine.now() + kCheckPeriodNs;
}

void StopSignals::fire(pc::Nanoseconds firedAt) {
    if (g_received != 0) {
        machine_->requestPowerOff();
        due = pc::kNever;
        return;
    }
    due = firedAt + kCheckPeriodNs;
}

int StopSignals::received() const { return g_received; }

const char* StopSignals::Name(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGPIPE:
            return "SIGPIPE";
        default:
            return "a signal";
    }
}

}  // namespace host
