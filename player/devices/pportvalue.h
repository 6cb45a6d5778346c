#pragma once
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/upopupselector.h"
#include "player/devices/pportid.h"

#include <cstdint>

class PPort;

// A value that offers a pop-up of its own in place of its plain menu.
class IMenuPopupSelector : public FUnknown
{
public:
    // At a global point; true when the user chose.
    virtual bool popup(const FTypes::Point& where) = 0;

    static constexpr FUID iid { 0x5B1E07C2, 0x3DA84F69, 0x9E21C4B7, 0x80F3A615 };

protected:
    ~IMenuPopupSelector() = default;
};

// Which port a port is connected to, as a menu value: the choices are the
// registered ports the query accepts (never aliases), the value the chosen
// port's runtime ID, 0 for none. Bound to a connector port it shows the
// connector's source and follows it; a choice only tells the target, which
// makes the connection. Main thread.
class PPortValue : public UMenuValue
{
    CM_DECLARE_IDENTITY(PPortValue, UMenuValue)
public:
    // The query is copied; with a connector it lists the other direction.
    explicit PPortValue(PPort* connector = nullptr, const PPortQuery* query = nullptr);
    // The same connector and query; a copy is not told of registry changes.
    PPortValue(const PPortValue& other);
    ~PPortValue() override;
    PPortValue* clone() const override { return new PPortValue(*this); }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    void update(CmObject* sender, int32_t message) override;
    void toString(FTypes::String& text) const override;
    void toStringFor(int32_t number, FTypes::String& text) override;
    void prepareMenu() override { rebuildMenu(); }
    void menuClosed() override { clearMenu(); }

    void setPort(PPort* port);
    PPort* getPort() const { return connector; }
    bool selectPort(PPort* port);
    void updateFromPort();
    // The connector's first registered connection.
    PPort* getCurrentSource() const;
    void rebuildMenu();
    void clearMenu();
    bool popup(const FTypes::Point& where);
    const PPortQuery& getQuery() const { return query; }

    static const char* getNoneText();
    // "[ A ] [ B ] ..." for the first two connections; false without any.
    static bool getConnectionText(const PPort* port, FTypes::String& text);
    // Called by the registry for every change it announces.
    static void portsChanged(PPort* port, int32_t code);
    static int32_t countLiveValues();

private:
    class Face : public IMenuPopupSelector
    {
    public:
        explicit Face(PPortValue& owner)
            : value(owner)
        {
        }
        int32_t queryInterface(const FUID& id, void** obj) override { return value.queryInterface(id, obj); }
        int32_t addRef() override { return value.addRef(); }
        int32_t release() override { return value.release(); }
        bool popup(const FTypes::Point& where) override { return value.popup(where); }

    private:
        PPortValue& value;
    };

    Face face { *this };
    PPort* connector = nullptr;
    PPortQuery query;
};

// The two columns of a port value's pop-up table: the port's name with a
// check mark for the current one, and the ports it is connected to.
class PPortSelectionDef : public UMatrixDef
{
    CM_DECLARE_IDENTITY(PPortSelectionDef, UMatrixDef)
public:
    explicit PPortSelectionDef(PPortValue* value);
    PPortSelectionDef(const PPortSelectionDef& other) = default;
    PPortSelectionDef* clone() const override { return new PPortSelectionDef(*this); }

    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    void setView(UMatrixView* v) override;
    PPortValue* getValue() const { return value; }

private:
    PPortValue* value;
};

// The table's row pick steps off separators.
class PPortPopupSelector : public UMatrixPopupSelector
{
public:
    explicit PPortPopupSelector(UMatrixView* matrix)
        : UMatrixPopupSelector(matrix)
        , matrix(matrix)
    {
    }
    bool hitTest(const FTypes::Point& p, int32_t& row, int32_t& column) override;

private:
    UMatrixView* matrix;
};
