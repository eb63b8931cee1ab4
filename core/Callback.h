#pragma once

#include "ui/Runtime.h"

// Every callback of the program has the run-time's callback form.
#define QM_CALLBACK(name)                                                                          \
    int name([[maybe_unused]] int panel, [[maybe_unused]] int control, [[maybe_unused]] int event, \
             [[maybe_unused]] ui::CallbackData* callbackData, [[maybe_unused]] int eventData1,     \
             [[maybe_unused]] int eventData2)
