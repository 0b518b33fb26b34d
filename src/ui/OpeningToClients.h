// Opening the instance to clients as the window and the command line present
// it: the server's state from the look, and the texts of the box that asks
// and of the one that tells what each change did.
#pragma once
#include <string>

#include "probes/ServerSide.h"
#include "setup/OpeningToClients.h"

namespace velkor::ui {

// What the changes need to know, from the look at the server.
setup::ServerState ServerStateOf(const probes::ServerSideLook& look);

// The box before the changes: every change, one line each, what no change
// here puts right, and the question.
std::string OpeningQuestion(const setup::OpeningPlan& plan);

// The box after them: what each step did, what no change here puts right,
// and the "Clients:" line as the look afterwards found it.
std::string OpeningResult(const setup::OpeningPlan& plan, const setup::OpeningReport& report,
                          const probes::ClientsReach& after);

// A line of a list in a box.
inline constexpr const char* kBoxItem = "\u2022 ";

}  // namespace velkor::ui
