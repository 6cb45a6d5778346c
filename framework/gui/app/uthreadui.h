#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/fcondition.h"

#include <cstdint>

// One alert request of a worker thread; the texts belong to the waiting caller.
class UAlertParams : public CmObject
{
    CM_DECLARE_IDENTITY(UAlertParams, CmObject)
public:
    enum : int32_t { kQuestion = 0, kNote = 1 };
    UAlertParams(int32_t kind, const char* message, const char* button1, const char* button2,
                 const char* button3, bool* checkBoxAnswer);
    UAlertParams* clone() const override { return new UAlertParams(*this); }

    int32_t kind;
    const char* message;
    const char* button1;
    const char* button2;
    const char* button3;
    bool* checkBoxAnswer;
};

// A worker thread's call into the main thread: the request is posted to the
// main loop, which serves it and wakes the worker. Never from the main
// thread, which would wait for itself.
class UThreadUI : public CmObject
{
    CM_DECLARE_IDENTITY(UThreadUI, CmObject)
public:
    UThreadUI();
    UThreadUI(const UThreadUI&) = delete;
    UThreadUI& operator=(const UThreadUI&) = delete;
    UThreadUI* clone() const override { return nullptr; }

    static int32_t ask(const char* message, const char* button1, const char* button2, const char* button3,
                       bool* checkBoxAnswer);
    static int32_t show(const char* message, const char* button1, const char* button2, const char* button3,
                        bool* checkBoxAnswer);
    // Takes over the params' reference; answers the alert's answer.
    int32_t post(UAlertParams* params);
    // Runs the dialog's modal run on the main thread (the dialog's "runModal" message).
    static void runModal(CmObject* dialog);

    int32_t receiveMessage(FMessage* message) override;

private:
    FCondition done;
    int32_t result = 0;
};
