#pragma once

#include "FakeLogger.h"
#include "RecordingDisplay.h"
#include "VirtualWaiter.h"

#include "core/CoreContext.h"
#include "core/link/CommandGate.h"
#include "core/link/RequestCycle.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramState.h"

#include <QTemporaryDir>

// The core without a window: the request cycle and its gate on a fake
// logger (port open, station 2) and a virtual clock, and a fresh program
// folder.
struct CoreRig {
    CoreRig()
    {
        logger.open();
        link.setStation(2);
        waiter.nextArrival = [this](qint64 now) { return logger.nextArrivalAfter(now); };
    }

    QTemporaryDir dir;
    VirtualWaiter waiter;
    FakeLogger logger{waiter};
    RecordingDisplay display;
    tq::CommandGate gate{waiter};
    tq::RequestCycle link{logger, waiter, display, gate};
    tq::ProgramFolder folder{dir.path()};
    tq::ProgramState state;
    tq::CoreContext ctx{link, gate, logger, folder, state};
};
