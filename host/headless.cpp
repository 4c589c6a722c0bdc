#include <iostream>
#include <memory>
#include <stdexcept>

#include "host/front_ends.h"
#include "host/run_outputs.h"
#include "host/session.h"

namespace host {

int RunHeadless(const ProgramInfo& program, const HostOptions& options, std::string_view name) {
    RunOutputs outputs(name, options);
    SessionOptions sessionOptions = ToSessionOptions(options);
    if (!outputs.open(sessionOptions)) return 1;
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>(program, sessionOptions);
    } catch (const std::invalid_argument& e) {
        std::cerr << name << ": --opl-core: " << e.what() << '\n';
        return 2;
    }
    outputs.schedule(*session);
    const SessionResult result = session->run();
    return outputs.finish(*session, result);
}

}  // namespace host
