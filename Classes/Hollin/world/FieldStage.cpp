#include "world/FieldStage.h"

void FieldStage::cellIndexOf(float x, float y, int* index) {
    // A point outside the half-open field stands in no cell. Worked by the formula, it would land in an
    // unrelated one: left of the field in the row below's last column, right of it in the row above's
    // first ones, so that a blow struck there would hit units across the field.
    if (!(x >= 0.0f && x < kFieldWidth && y >= 0.0f && y < kFieldHeight)) {
        *index = -1;
        return;
    }
    int column = static_cast<int>(x) / kCellWidth;
    // The strip from 780 to the right edge belongs to the last column.
    if (x < kFieldWidth && column > kColumns - 1) {
        column = kColumns - 1;
    }
    *index = column + kColumns * (static_cast<int>(y) / kCellHeight);
}

void FieldStage::cellColRow(int index, int* column, int* row) {
    if (column != nullptr) {
        *column = index % kColumns;
    }
    if (row != nullptr) {
        *row = index / kColumns;
    }
}

std::shared_ptr<const std::vector<int>> FieldStage::idsInSight(int cellIndex, VisionMask* mask, int exclude) {
    return s_current != nullptr ? s_current->sightIds(cellIndex, mask, exclude) : noIds();
}

std::shared_ptr<const std::vector<int>> FieldStage::noIds() {
    static const std::shared_ptr<const std::vector<int>> kNone = std::make_shared<const std::vector<int>>();
    return kNone;
}
