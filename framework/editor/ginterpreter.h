#pragma once

class GManipulator;

// Commits a finished manipulation in place of the viewer or the tool.
class GInterpreter
{
public:
    virtual ~GInterpreter() = default;
    virtual bool interpret(GManipulator* manipulator) = 0;
};
