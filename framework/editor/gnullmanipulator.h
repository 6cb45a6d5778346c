/*
 * Stands in for a gesture when there is nothing to track: the inherited track returns true at
 * once, and both perform and interpret report the outcome given to the constructor.
 */
#pragma once
#include "framework/editor/ginterpreter.h"
#include "framework/editor/gmanipulator.h"

// A press that was handled at once: performed or not.
class GNullManipulator : public GManipulator, public GInterpreter
{
    CM_DECLARE_IDENTITY(GNullManipulator, GManipulator)
public:
    explicit GNullManipulator(bool performed = true);
    GNullManipulator(const GNullManipulator& other);
    GNullManipulator* clone() const override { return new GNullManipulator(*this); }

    bool perform() override { return wasPerformed(); }
    bool interpret(GManipulator*) override { return wasPerformed(); }
    // The two methods above ask this one, so an override changes both answers together.
    virtual bool wasPerformed() const { return phase > 0; }
};
