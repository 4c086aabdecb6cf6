// Translations that follow their source, in the real window, on a new version of
// the English (tests/fixtures/new_version; its German stands in for the default
// target language): stale rows marked, their tooltip and status panel with the old
// and the new Original, F8 stopping on them, Ctrl+Return and an edit accepting them
// (undone, redone, recovered from the journal), the record written by Save and at
// the close, obsolete strings deleted in one step, a damaged record refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <set>

#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/resource_grid_model.h"
#include "editor/ui/review_ui.h"
#include "editor/ui/source_review_ui.h"
#include "new_version.h"
#include "ui_test_support.h"
#include "user_input.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing_support::ProgramFolder;

constexpr int kTranslated = 3;

class SourceReviewTest : public ::testing::Test {
 protected:
  void SetUp() override { LayOut(true); }
  // English (the new or the old one) and the German made against the old one, as
  // the languages of the first start.
  void LayOut(bool newEnglish, bool withRecord = true) {
    const fs::path fixture = new_version::FixtureDir(PK_SOURCE_DIR_DEFAULT);
    fs::remove_all(folder_.Dir() / "English");
    fs::remove_all(folder_.Dir() / "Chinese");
    fs::copy(fixture / (newEnglish ? "English-new" : "English-old"), folder_.Dir() / "English");
    fs::copy(fixture / "German", folder_.Dir() / "Chinese");
    if (!withRecord) fs::remove(folder_.Dir() / "Chinese" / ".parlivo-sources");
  }
  void Start() {
    form_ = folder_.Start(boxes_);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    Click(0, kTranslated);
    ASSERT_EQ(QApplication::focusWidget(), form_->DBGrid);
  }
  TResourceTable& Table() { return form_->Table(); }
  SourceReviewUi& Sources() { return *form_->Sources(); }
  QAbstractItemModel* Model() { return form_->DBGrid->model(); }
  int RowOf(const std::string& id) {
    for (int row = 0; row < Model()->rowCount(); ++row) {
      if (Model()->index(row, 1).data().toString().toStdString() == id) return row;
    }
    ADD_FAILURE() << id << " is not in the grid";
    return 0;
  }
  std::set<std::string> StaleIds() {
    std::set<std::string> ids;
    for (int row = 0; row < Model()->rowCount(); ++row) {
      if (form_->Review().Review().SummaryAt(static_cast<std::size_t>(row)).stale) {
        ids.insert(Model()->index(row, 1).data().toString().toStdString());
      }
    }
    return ids;
  }
  std::string CurrentId() { return Table().FieldText("ResID"); }
  std::string Panel() { return form_->Review().StatusPanel3->text().toStdString(); }
  std::string Note() { return form_->StatusNote->text().toStdString(); }
  void Click(int row, int column) { testing_support::ClickCell(form_->DBGrid, row, column); }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { testing_support::Key(key, modifiers); }
  void Accept() { Key(Qt::Key_Return, Qt::ControlModifier); }
  void TypeAndPost(const char* text) {
    Key(Qt::Key_F2);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    testing_support::Type(QString::fromUtf8(text));
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
  }
  std::string Record() { return folder_.Read("Chinese/.parlivo-sources"); }

  ProgramFolder folder_{std::initializer_list<const char*>{}};
  platform::RecordingMessageBoxes boxes_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(SourceReviewTest, StaleRowsAreMarkedAndShowTheOldAndTheNewOriginal) {
  Start();
  EXPECT_EQ(StaleIds(), new_version::kChanged);
  EXPECT_EQ(Panel(), "Translated 12 of 35 (34.2 %) \u00B7 3 errors \u00B7 5 warnings \u00B7 12 stale \u00B7 5 obsolete");
  const int row = RowOf("dsgShowGrid");
  const QModelIndex cell = Model()->index(row, kTranslated);
  EXPECT_TRUE(cell.data(Qt::DecorationRole).isValid());
  const std::string tip = form_->Model()->CellToolTip(cell, false).toStdString();
  EXPECT_EQ(tip.rfind("<qt>warning: stale: the original changed since the translation was made: it was "
                      "&quot;Show the grid&quot;, it is now &quot;Hide the grid&quot;<br><br>",
                      0),
            0u)
      << tip;
  EXPECT_NE(tip.find("was: <s style=\"color:#c0392b\">Show</s> the grid<br>now: "
                     "<b style=\"background-color:#ffe066\">Hide</b> the grid"),
            std::string::npos)
      << tip;
  Click(row, kTranslated);
  EXPECT_TRUE(Sources().StatusSource->isVisible());
  EXPECT_NE(Sources().StatusSource->text().toStdString().find("<b style=\"background-color:#ffe066\">Hide</b>"),
            std::string::npos);
  Click(RowOf("dsgBold"), kTranslated);  // unchanged: nothing to show
  EXPECT_FALSE(Sources().StatusSource->isVisible());
}

TEST_F(SourceReviewTest, F8StopsOnStaleRowsAndCtrlReturnAcceptsThemAsOneStepToUndo) {
  Start();
  std::set<std::string> stops;
  for (int jump = 0; jump < 40; ++jump) {
    Key(Qt::Key_F8);
    stops.insert(CurrentId());
  }
  for (const std::string& id : new_version::kChanged) EXPECT_TRUE(stops.count(id)) << id;

  Click(RowOf("dsgShowGrid"), kTranslated);
  Accept();
  EXPECT_FALSE(StaleIds().count("dsgShowGrid"));
  EXPECT_EQ(StaleIds().size(), 11u);
  EXPECT_EQ(Note(), "Accepted as reviewed against the new original (it was \"Show the grid\"); Ctrl+Z takes it back");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(StaleIds().count("dsgShowGrid"));
  EXPECT_EQ(Note(), "Undone: edit of vltrcDesgn/dsgShowGrid");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_FALSE(StaleIds().count("dsgShowGrid"));
  // Accepted, the row is no stop of F8 any more (it has no other finding).
  Click(RowOf("dsgSaveAs"), kTranslated);
  Key(Qt::Key_F8);
  EXPECT_EQ(CurrentId(), "dsgSaveChanges");

  // An edit of a stale translation accepts it too, in the same step as the text.
  Click(RowOf("expReceive"), kTranslated);
  TypeAndPost("Die Daten erhalten");
  EXPECT_FALSE(StaleIds().count("expReceive"));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(StaleIds().count("expReceive"));
  EXPECT_EQ(Table().FieldText("Translated"), "Die Daten empfangen");

  // The menu item does what the key does; on a row that is not stale it is off.
  Click(RowOf("clsPageHeader"), kTranslated);
  testing_support::ContextMenuItem(form_->DBGrid, RowOf("clsPageHeader"), kTranslated, form_->pmContext, Qt::Key_6);
  EXPECT_FALSE(StaleIds().count("clsPageHeader"));
  testing_support::ClickCell(form_->DBGrid, RowOf("clsPageHeader"), kTranslated, Qt::RightButton);
  EXPECT_FALSE(Sources().miAcceptSource->isEnabled());
  EXPECT_EQ(Sources().miAcceptSource->text().toStdString(), "&6.接受新原文\tCtrl+Return");
  Key(Qt::Key_Escape);

  // Save writes the record beside the language's files, in Save's order.
  testing_support::Click(form_->btnSave);
  EXPECT_NE(Record().find("vltrcDesgn\tdsgShowGrid\tHide the grid\n"), std::string::npos);
  EXPECT_NE(Record().find("vltrcExports\texpReceive\tRecieve the data\n"), std::string::npos);
}

TEST_F(SourceReviewTest, AnAcceptanceSurvivesACrashThroughTheJournal) {
  Start();
  Click(RowOf("insPrinting"), kTranslated);
  Accept();
  form_.reset();  // gone without its close
  Start();
  EXPECT_EQ(StaleIds().size(), 11u);
  EXPECT_FALSE(StaleIds().count("insPrinting"));
  Key(Qt::Key_Z, Qt::ControlModifier);  // the history came back with it
  EXPECT_TRUE(StaleIds().count("insPrinting"));
}

TEST_F(SourceReviewTest, TheRecordMadeAtTheCloseFindsTheChangesOfTheNextVersion) {
  // A German folder from before, without a record, with the old English: the first
  // start records each translation as made against the English of that moment.
  LayOut(false, false);
  Start();
  EXPECT_TRUE(StaleIds().empty());
  form_->ShutDown();
  form_.reset();
  const std::string record = Record();
  EXPECT_NE(record.find("vltrcClass\tclsColumnWidth\tColum width\n"), std::string::npos);
  // The new English comes; a fresh working table reads both again.
  fs::remove(folder_.TablePath());
  fs::remove_all(folder_.Dir() / "English");
  fs::copy(new_version::FixtureDir(PK_SOURCE_DIR_DEFAULT) / "English-new", folder_.Dir() / "English");
  Start();
  EXPECT_EQ(StaleIds(), new_version::kChanged);
  EXPECT_NE(Panel().find("12 stale \u00B7 5 obsolete"), std::string::npos) << Panel();
}

TEST_F(SourceReviewTest, ObsoleteStringsAreDeletedInOneStep) {
  Start();
  const int rows = Model()->rowCount();
  testing_support::ContextMenuItem(form_->DBGrid, 0, kTranslated, form_->pmContext, Qt::Key_7);
  EXPECT_EQ(Model()->rowCount(), rows - 5);
  EXPECT_EQ(Note(), "Deleted 5 obsolete strings; Ctrl+Z takes them back");
  EXPECT_EQ(Panel(), "Translated 12 of 35 (34.2 %) \u00B7 3 errors \u00B7 0 warnings \u00B7 12 stale");
  Click(0, kTranslated);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Model()->rowCount(), rows);
  Key(Qt::Key_Y, Qt::ControlModifier);
  testing_support::Click(form_->btnSave);
  for (const std::string& id : new_version::kRemoved) {
    EXPECT_EQ(Record().find("\t" + id + "\t"), std::string::npos) << id;
  }
  EXPECT_EQ(folder_.Read("Chinese/vltrcClass.XML").find("clsSendMail"), std::string::npos);
}

TEST_F(SourceReviewTest, ANewStringIsOfferedTheTranslationMadeForItsOriginal) {
  // The removed "Fax this report" comes back under another name.
  std::string english = folder_.Read("English/vltrcInsp.XML");
  english.insert(english.find("  <StrRes"), "  <StrRes Name=\"insFax\" Text=\"Fax this report\"/>\r\n");
  folder_.Write("English/vltrcInsp.XML", english);
  Start();
  const int row = RowOf("insFax");
  EXPECT_NE(form_->Model()->CellToolTip(Model()->index(row, kTranslated), false).toStdString().find(
                "Translated before as: <b>Diesen Bericht faxen</b><br>(vltrcClass/clsFaxReport, made for this same original)"),
            std::string::npos);
  Click(row, kTranslated);
  EXPECT_TRUE(Sources().StatusSource->isVisible());
}

TEST_F(SourceReviewTest, ALanguageWhoseFolderIsGoneClosesWithoutARecord) {
  Start();
  form_->ShutDown();
  form_.reset();
  fs::remove_all(folder_.Dir() / "Chinese");  // the working table still holds it
  Start();
  Click(RowOf("clsBand"), kTranslated);
  TypeAndPost("Bande");
  EXPECT_NO_THROW(form_->ShutDown());
  EXPECT_FALSE(fs::exists(folder_.Dir() / "Chinese"));
}

TEST_F(SourceReviewTest, ADamagedRecordIsRefusedWithItsPlaceAndNeverWritten) {
  const std::string damaged = Record() + "vltrcClass clsOK OK\n";
  folder_.Write("Chinese/.parlivo-sources", damaged);
  Start();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text.rfind(folder_.Path("Chinese/.parlivo-sources") + ":31: a line without its three parts", 0), 0u)
      << boxes_.shown[0].text;
  EXPECT_TRUE(StaleIds().empty());
  testing_support::Click(form_->btnSave);
  form_->ShutDown();
  EXPECT_EQ(Record(), damaged);
}

}  // namespace
}  // namespace editor
