#pragma once
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

class CmContainer;
class CmIterator;
class GKeyCommand;

// Rows of key bindings whose category and command texts are display texts:
// column 0 the key, 1 the category, 2 the command.
class PKeyWindowDef : public UMatrixDef
{
public:
    explicit PKeyWindowDef(CmContainer* keys = nullptr);
    PKeyWindowDef(const PKeyWindowDef& other);
    ~PKeyWindowDef() override;
    // A plain definition of the same view: the rows are not its own.
    UMatrixDef* clone() const override;

    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    // The row's category text ("" without one); null past the rows.
    const char* getRowText(int32_t row) override;
    void beginRows() override;
    void nextRow() override;
    void endRows() override;

    GKeyCommand* rowAt(int32_t row) const;
    void setKeys(CmContainer* list) { keys = list; }

private:
    CmContainer* keys = nullptr;
    CmIterator* walk = nullptr;
    GKeyCommand* walked = nullptr;
};
