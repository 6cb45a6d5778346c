/*
 * Sets up a gesture that was settled at the press, with its outcome stored as the phase.
 */
#include "framework/editor/gnullmanipulator.h"

GNullManipulator::GNullManipulator(bool performed)
{
    interpreter = this;
    manipulatorFlags = performed ? kBracket : 0;
    phase = performed ? 1 : 0;
}

GNullManipulator::GNullManipulator(const GNullManipulator& other)
    : GManipulator(other)
    , GInterpreter(other)
{
    // A copy has to interpret itself; a pointer to the source object would dangle once that is
    // deleted.
    interpreter = this;
}
