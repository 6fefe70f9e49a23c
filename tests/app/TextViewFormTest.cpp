/*
 * Drives the text window through real clicks and key presses, on files in the fixture's folder.
 * Tests open windows through one helper that remembers them, act on the public widgets, then look
 * at the bytes on disk, the stored setting or the window object itself. A closed window frees
 * itself through a deferred delete, so tests run those deletes by hand before asking whether it is
 * gone. The modal case works the other way round: its actions are arranged first and run while the
 * opening call is still waiting.
 */
#include "app/Form_TextViewWidgets.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

class TextViewForm : public apptest::TSettingsWindowTest
{
protected:
    void TearDown() override
    {
        // A window that freed itself has left a null QPointer, and deleting null does nothing. The
        // rest go before the base fixture takes down what it set up.
        for (QPointer<TTextViewForm> &form : FOpened)
            delete form.data();
        apptest::TSettingsWindowTest::TearDown();
    }
    TTextViewForm *Open(const QString &FileName, const TTextViewForm::TNotifyEvent &OnNext = {},
                        const TTextViewForm::TKeyEvent &OnKey = {})
    {
        TTextViewForm *form = TTextViewForm::Execute(nullptr, FileName, OnNext, OnKey, true, false);
        FOpened.append(form);
        return form;
    }
    // Closes the window and lets it free itself; answers whether it is gone.
    static bool CloseAndFree(QPointer<TTextViewForm> Form)
    {
        Form->close();
        // The test does not return to an event loop, where deferred deletes normally run. Without
        // this call the pointer would still be set after a correct close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Form.isNull();
    }
    QString Path(const QString &Name) const { return Folder.filePath(Name); }

private:
    QList<QPointer<TTextViewForm>> FOpened;
};

TEST_F(TextViewForm, AMissingFileOpensEmptyAndSaveWritesNothing)
{
    const QString missing = Path(QStringLiteral("missing.txt"));
    TTextViewForm *form = Open(missing);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form->RichEdit->toPlainText().isEmpty());
    EXPECT_TRUE(form->Button_Save->isVisible());
    // Gives Save something to write, so the absent file below is not just the result of an empty
    // edit.
    form->RichEdit->setPlainText(QStringLiteral("typed in"));
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(CloseAndFree(form));
}

TEST_F(TextViewForm, SaveWritesTheEditInTheFilesOwnCodePage)
{
    const QString file = Path(QStringLiteral("announce.txt"));
    WriteBytes(file, QByteArray::fromHex("cff0e8e2e5f2") + "\r\nline 2\r\n"); // "Привет"
    TTextViewForm *form = Open(file);
    EXPECT_EQ(form->RichEdit->toPlainText(), QStringLiteral("Привет\nline 2\n"));
    // The cursor starts at the top with nothing selected, so a first key press cannot replace the
    // text.
    EXPECT_EQ(form->RichEdit->textCursor().position(), 0);
    EXPECT_FALSE(form->RichEdit->textCursor().hasSelection());
    form->RichEdit->setPlainText(QStringLiteral("Мир\nline 2\n"));
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    // One byte per letter, as in the bytes that were read: UTF-8 would need six bytes for these
    // three letters. The edit's "\n" goes back to the file as "\r\n".
    EXPECT_EQ(ReadBytes(file), QByteArray::fromHex("cce8f0") + "\r\nline 2\r\n");
}

TEST_F(TextViewForm, TheChosenFontSizeIsUsedAgainNextTime)
{
    const QString file = Path(QStringLiteral("a.txt"));
    WriteBytes(file, "text\r\n");
    TTextViewForm *form = Open(file);
    EXPECT_EQ(form->FontSize(), TextViewDefaultFontSize);
    // The top of the bar is the largest size.
    form->TrackBar_FontSize->setValue(0);
    EXPECT_EQ(form->RichEdit->document()->defaultFont().pointSize(), 38);
    // The size is 38 minus the bar's position, so 12 gives 26.
    form->TrackBar_FontSize->setValue(12);
    EXPECT_EQ(form->RichEdit->document()->defaultFont().pointSize(), 26);
    // The setting is read after the window has closed, and the window opened below must take its
    // size from what this one left behind.
    ASSERT_TRUE(CloseAndFree(form));
    EXPECT_EQ(Own->IniFile_User->IntegerRead(QStringLiteral("TextViewForm"),
                                             QStringLiteral("FontSize"), 0),
              26);

    form = Open(file);
    EXPECT_EQ(form->FontSize(), 26);
    // The bar is put back from the stored size: 38 - 26 = 12.
    EXPECT_EQ(form->TrackBar_FontSize->value(), 12);
    EXPECT_EQ(form->RichEdit->document()->defaultFont().pointSize(), 26);
}

TEST_F(TextViewForm, NextAndTheCallersKeys)
{
    const QString file = Path(QStringLiteral("a.txt"));
    WriteBytes(file, "text\r\n");

    // Without a next handler there is no "next" button and Ctrl+Enter does nothing.
    QPointer<TTextViewForm> plain = Open(file);
    EXPECT_FALSE(plain->Button_Ok->isVisible());
    QTest::keyClick(plain->RichEdit, Qt::Key_Return, Qt::ControlModifier);
    // Had Ctrl+Enter closed the window, this would free it and the next check would find a null
    // pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(plain.isNull());
    EXPECT_TRUE(plain->isVisible());
    // Esc closes it.
    QTest::keyClick(plain->RichEdit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plain.isNull());

    QObject *nextSender = nullptr;
    QList<int> keys;
    QPointer<TTextViewForm> form = Open(
        file, [&](QObject *Sender) { nextSender = Sender; },
        [&](QObject *, int &Key, Qt::KeyboardModifiers) { keys.append(Key); });
    EXPECT_TRUE(form->Button_Ok->isVisible());
    // Enter alone goes to neither the caller nor the next button.
    QTest::keyClick(form->RichEdit, Qt::Key_Return);
    QTest::keyClick(form->RichEdit, Qt::Key_F5);
    // The exact list proves two things: F5 reached the caller and the plain Enter before it did
    // not.
    EXPECT_EQ(keys, QList<int>{Qt::Key_F5});
    EXPECT_EQ(nextSender, nullptr);
    // The QPointer turns null when the window goes, so the address is kept apart. It is only
    // compared, not followed.
    TTextViewForm *sender = form.data();
    QTest::keyClick(form->RichEdit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(nextSender, sender);
    // Ctrl+Enter calls the next handler and also closes the window, which this lets go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(TextViewForm, LinesShownModallyHaveNoSave)
{
    bool seen = false;
    // Execute does not return until the modal window closes, so the handler is set up before the
    // call and ends with Esc.
    apptest::OnModal<TTextViewForm>([&](TTextViewForm &Form) {
        seen = true;
        EXPECT_EQ(Form.RichEdit->toPlainText(), QStringLiteral("one\ntwo"));
        EXPECT_FALSE(Form.Button_Save->isVisible());
        QTest::keyClick(Form.RichEdit, Qt::Key_Escape);
    });
    EXPECT_EQ(TTextViewForm::Execute(nullptr, QStringList{"one", "two"}, {}, {}, true), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The checks above sit inside the handler. Without this one, a window that did not show would
    // pass unnoticed.
    EXPECT_TRUE(seen);
}

} // namespace
