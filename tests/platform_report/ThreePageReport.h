/*
 * The constructor does all the work: it fills the rows, registers them as the dataset "File",
 * loads a layout with a page header, a data band and a page footer, and prepares it. A test
 * therefore only creates the object and reads the finished pages from its public Report. The
 * report is given a plain pointer to the dataset, so the object must stay alive while Report is in
 * use.
 */
#pragma once
// A three-page report of Cyrillic rows with a header picture, a line and page
// numbers: the fixture of the preview, printing and export tests. The word
// "Колыбельная" stands only on page 3.
#include "ReportFixture.h"


namespace reporttest {

// Picture data is written in the layout as hexadecimal text, two digits for each byte of the PNG
// file.
inline QString PngHex(QColor Color)
{
    return QString::fromLatin1(PngBytes(Color, QSize(24, 16)).toHex().toUpper());
}

class TThreePageReport
{
public:
    static constexpr int RowCount = 120;
    // Counted from 1, like the loop below. The row has to land on the last page, so changing the
    // row count or the band heights can break tests that search for it.
    static constexpr int LullabyRow = 110;
    TfrxReport Report;

    TThreePageReport()
    {
        for (int i = 1; i <= RowCount; ++i)
            FRows << QVariantList{i == LullabyRow ? QStringLiteral("Колыбельная")
                                                  : QString("Песня %1").arg(i),
                                  QString("Исполнитель %1").arg(i % 7)};
        FFiles = std::make_unique<TTableDataSet>("File", QStringList{"Title", "Artist"}, FRows);
        Report.EnabledDataSets().Add(FFiles.get());
        const QString frame = R"(Frame.Typ="8" Frame.Color="8421504")";
        const QString picture =
            QStringLiteral(R"(<TfrxPictureView Name="Logo" Left="0" Top="0" Width="48" )"
                           R"(Height="30" Picture.PropData="%1"/>)")
                .arg(PngHex(QColor(200, 30, 30)));
        Report.LoadFromBytes(Layout(
            Band("TfrxPageHeader", "Header", 0, 36,
                 picture +
                     Memo("H1", 60, 0, 360, 30, "Эфирная справка",
                          R"(Font.Style="1" Font.Height="-16")") +
                     Memo("H2", 420, 0, 298, 30, "Страница [Page#] из [TotalPages#]",
                          R"(HAlign="haRight")") +
                     R"(<TfrxLineView Name="Rule" Left="0" Top="33" Width="718" Height="0"/>)") +
            Band("TfrxMasterData", "MasterData1", 40, 20,
                 // Written right to left: exports order them by position.
                 Memo("A", 420, 0, 298, 20, "[File.\"Artist\"]",
                      frame + R"( Fill.BackColor="15790320" Font.Color="8388608")") +
                     Memo("T", 0, 0, 420, 20, "[File.\"Title\"]", frame),
                 R"(DataSetName="File")") +
            Band("TfrxPageFooter", "Footer", 80, 30,
                 Memo("F", 0, 0, 718, 30, "Тираж: [COUNT(MasterData1)]",
                      R"(HAlign="haCenter" VAlign="vaBottom")"))));
        Report.PrepareReport();
    }

private:
    QList<QVariantList> FRows;
    std::unique_ptr<TTableDataSet> FFiles;
};

} // namespace reporttest
