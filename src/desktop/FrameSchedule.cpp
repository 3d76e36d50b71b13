/*
 * Gives the interface's virtual destructor its one definition, the default.
 */
#include "FrameSchedule.h"

FrameSchedule::~FrameSchedule() = default;
