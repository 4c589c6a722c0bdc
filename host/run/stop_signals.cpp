#include "host/run/stop_signals.h"

namespace host {
namespace {

volatile std::sig_atomic_t g_received = 0;

extern "C" void OnStopSignal(int signal) { g_received = signal; }

}  // namespace

StopSignals::StopSignals() {
    g_received = 0;
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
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

}  // namespace host
