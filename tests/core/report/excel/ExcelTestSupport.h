// Helpers of the workbook tests: python3-xlrd as an independent reader of the files we write,
// and comparisons of our grids with what it reads.
#pragma once

#include "core/report/excel/BasicExcelWorkbook.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct XlrdCell {
    int row = 0;
    int col = 0;
    QString kind; // "text", "number" or "error"
    QString text;
    double number = 0.0;
};

struct XlrdSheet {
    QString name;
    int rows = 0;
    int cols = 0;
    std::vector<XlrdCell> cells;
};

// Reads a workbook with xlrd; false with the reason in `error` when xlrd refused it.
bool ReadWithXlrd(const QString& path, std::vector<XlrdSheet>& sheets, QString& error);

// Size and SHA-256 (hex) of one stream of a compound file as xlrd's container reader sees it.
bool XlrdStreamDigest(const QString& path, const QString& stream, qint64& size, QByteArray& sha256,
                      QString& error);

// Differences between our workbook's sheets and xlrd's, one per line; empty when every sheet
// name and every cell is equal (numbers bit for bit, booleans as integers, error cells empty).
QString CompareWithXlrd(BasicExcelWorkbook& book, const std::vector<XlrdSheet>& sheets);

// A sheet's name as text, whichever width it is held in.
QString SheetNameText(YExcel::BasicExcelWorksheet& sheet);
