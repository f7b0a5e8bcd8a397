#include "toolkit/user_input.h"

#include "toolkit/application.h"

namespace korvel {

namespace {

int standIns = 0;

}  // namespace

bool userInputCanArrive() { return !isHeadless() || standIns > 0; }

UserInputStandIn::UserInputStandIn() { ++standIns; }
UserInputStandIn::~UserInputStandIn() { --standIns; }

}  // namespace korvel
