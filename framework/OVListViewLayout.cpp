// The column layout of a list view in one section of a settings file: which
// columns show, in which order and how wide (at 96 DPI), the sort state and
// the font. Reading survives any damage to the section: what was read so far
// is kept and nothing outside the columns is touched.
#include "core/IniFiles32.h"
#include "framework/OVListView.h"
#include "framework/OVListViewModel.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QFontInfo>

#include <algorithm>

namespace {

// A stored width beyond this is no real column (and would overflow when scaled).
constexpr int MaxStoredColumnWidth = 32767;

int StoredWidth(int Width)
{
    return std::clamp(Width, 0, MaxStoredColumnWidth);
}

QString LayoutSection(const QString &ParentSection, const QString &Section)
{
    return TIniFile32Common::Merge({ParentSection, Section}, QStringLiteral("."));
}

QString Numbered(const char *Key, int Index)
{
    return QLatin1String(Key) + QString::number(Index);
}

} // namespace

// --- The list's font
// --------------------------------------------------------------------------------

TFont TOVListView::ListFont() const
{
    const QFont current = font();
    TFont result;
    result.Name = current.family();
    result.Size = current.pointSize() > 0 ? current.pointSize() : QFontInfo(current).pointSize();
    result.Style = FListFontStyle;
    result.Color = FFontColor;
    return result;
}

void TOVListView::SetListFont(const TFont &Font)
{
    QFont changed = font();
    if (!Font.Name.isEmpty())
        changed.setFamily(Font.Name);
    if (Font.Size > 0)
        changed.setPointSize(Font.Size);
    SetFontStyles(changed, Font.Style);
    setFont(changed);
    FFontColor = Font.Color;
}

// --- Saving
// ------------------------------------------------------------------------------------------------

void TOVListView::SaveColumns(TIniFile32 &IniFile, const QString &ParentSection,
                              const QString &Section)
{
    const QString section = LayoutSection(ParentSection, Section);
    IniFile.DeleteSection(section);
    const int count = FListColumns.Count();
    IniFile.IntegerWrite(section, QStringLiteral("Count"), count);
    if (FSortSaveState && FSortTag != FSortTagDefault)
        IniFile.IntegerWrite(section, QStringLiteral("SortColumn"), FSortTag);
    if (FSortSaveState && FSortUp != FSortUpDefault)
        IniFile.BoolWrite(section, QStringLiteral("SortUp"), FSortUp);
    for (int i = 0; i < count; ++i) {
        IniFile.IntegerWrite(section, Numbered("Id", i), FListColumns.Items(i)->Tag);
        IniFile.IntegerWrite(section, Numbered("Width", i), UnscaleByDPI(this, GetColumnWidth(i)));
    }
    IniFile.FontWrite(section, QStringLiteral("Font"), ListFont());
}

void TOVListView::SaveColumns(const QString &FileName, const QString &ParentSection,
                              const QString &Section)
{
    TIniFile32 file(FileName);
    SaveColumns(file, ParentSection, Section);
    file.SaveToFile();
}

void TOVListView::SaveColumns(TIniFile32 &IniFile, const QString &Section)
{
    SaveColumns(IniFile, QString(), Section);
}

void TOVListView::SaveColumns(const QString &FileName, const QString &Section)
{
    SaveColumns(FileName, QString(), Section);
}

// --- Loading
// ------------------------------------------------------------------------------------------------

void TOVListView::LoadColumns(TIniFile32 &IniFile, const QString &ParentSection,
                              const QString &Section, bool AllowDelete)
{
    const QString section = LayoutSection(ParentSection, Section);
    try {
        TFont listFont = ListFont();
        IniFile.FontRead(section, QStringLiteral("Font"), listFont);
        SetListFont(listFont);
        FontChanged();
        int count = IniFile.IntegerRead(section, QStringLiteral("Count"), -1);
        if (FSortSaveState) {
            FSortTag = IniFile.IntegerRead(section, QStringLiteral("SortColumn"), FSortTagDefault);
            FSortUp = IniFile.BoolRead(section, QStringLiteral("SortUp"), FSortUpDefault);
        }
        if (count > 0) {
            // Every column takes keys of its own: a count beyond the section's keys is damage.
            QStringList keys;
            IniFile.ReadSectionNames(section, keys);
            count = std::min(count, static_cast<int>(keys.size()));
            ReadLayoutColumns(IniFile, section, AllowDelete, count);
        }
    } catch (...) {
        // A damaged layout leaves the columns as far as they were read.
    }
    if (FSortSaveState)
        Sort();
}

void TOVListView::ReadLayoutColumns(TIniFile32 &IniFile, const QString &Section, bool AllowDelete,
                                    int N)
{
    const bool hasSet = !FOVColumns.IsEmpty();
    const bool oldForm = N >= 2 && IniFile.IntegerRead(Section, Numbered("Id", 0), 0) ==
                                       IniFile.IntegerRead(Section, Numbered("Id", 1), 0);
    if (!hasSet) {
        FListColumns.BeginUpdate();
        while (FListColumns.Count() < N)
            FListColumns.Add();
        while (AllowDelete && FListColumns.Count() > N)
            FListColumns.Delete(FListColumns.Count() - 1);
        FListColumns.EndUpdate();
    } else if (!oldForm) {
        // An old file names no columns: the shown ones stay and only take its widths.
        FOVColumns.SetVisible(!AllowDelete);
        FOVColumns.SetVisualIndex(-1);
    }
    for (int i = 0; i < N; ++i) {
        const int tag = IniFile.IntegerRead(Section, Numbered("Id", i), 0);
        TOVColumn *entry = oldForm ? nullptr : FOVColumns.GetTagColumn(tag);
        if (entry) {
            entry->Visible = true;
            if (AllowDelete)
                entry->VisualIndex = i;
            entry->Width =
                StoredWidth(IniFile.IntegerRead(Section, Numbered("Width", i), entry->Width));
            continue;
        }
        // Widths by position; a position beyond the list columns ends the reading.
        TListColumn *column = FListColumns.Items(i);
        if (!column)
            break;
        const int width = IniFile.IntegerRead(Section, Numbered("Width", i),
                                              UnscaleByDPI(this, GetColumnWidth(i)));
        column->Width = ScaleByDPI(this, StoredWidth(width));
        column->Changed();
    }
    if (!hasSet)
        return;
    if (oldForm)
        ReadColumns(false);
    UpdateColumns();
}

void TOVListView::LoadColumns(const QString &FileName, const QString &ParentSection,
                              const QString &Section, bool AllowDelete)
{
    try {
        TIniFile32 file(FileName);
        LoadColumns(file, ParentSection, Section, AllowDelete);
    } catch (...) {
        // An unreadable layout file leaves the list as it is.
    }
}

void TOVListView::LoadColumns(TIniFile32 &IniFile, const QString &Section, bool AllowDelete)
{
    LoadColumns(IniFile, QString(), Section, AllowDelete);
}

void TOVListView::LoadColumns(const QString &FileName, const QString &Section, bool AllowDelete)
{
    LoadColumns(FileName, QString(), Section, AllowDelete);
}
