/*
 * Shows where an original has changed since its translation was made, offers earlier translations
 * for untranslated rows, and carries out accepting a new original and deleting obsolete rows.
 * session_ holds the record of originals; its changes go through told_, which informs the review
 * and then refreshes the status label. LoadAndAdopt holds these reports back and passes them on as
 * one. The tooltip callback wraps the one already on the model, so the review's user interface
 * must be set up before this object. Commands post the open edit before they read the table.
 */
#include "editor/ui/source_review_ui.h"

#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <utility>

#include "editor/checks/table_checks.h"
#include "editor/logic/suspended_views.h"
#include "editor/source_record/source_record_file.h"
#include "editor/source_record/word_changes.h"
#include "editor/table/stored_text.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/resource_grid_model.h"
#include "editor/ui/review_ui.h"
#include "platform/program_path.h"

namespace editor {
namespace {

constexpr const char* kAcceptCaption = "&6.接受新原文\tCtrl+Return";  // accept the new original
constexpr const char* kPurgeCaption = "&7.删除过时的译文";             // delete the obsolete translations

QString Stored(std::string_view stored) { return ToQString(StoredToText(stored)); }

// The pieces as rich text, the changed ones marked: struck through and red in the
// old text, bold on yellow in the new one.
QString Marked(const std::vector<sources::TextPiece>& pieces, bool added) {
  // The text of each piece is escaped before the marking is added, so a string that itself
  // contains angle brackets shows as written and cannot alter the markup.
  QString html;
  for (const sources::TextPiece& piece : pieces) {
    const QString text = Stored(piece.text).toHtmlEscaped();
    if (!piece.changed) {
      html += text;
    } else if (added) {
      html += QStringLiteral("<b style=\"background-color:#ffe066\">") + text + QStringLiteral("</b>");
    } else {
      html += QStringLiteral("<s style=\"color:#c0392b\">") + text + QStringLiteral("</s>");
    }
  }
  return html;
}

}  // namespace

SourceReviewUi::SourceReviewUi(TMainForm& form) : form_(form), session_(form.Table()) {
  session_.Attach();
  // The history keeps a pointer to session_, a member of this object; the destructor takes it
  // back. The window may have no history, so it is checked at each use.
  if (form_.History()) form_.History()->Session().SetExtraField(&session_);
  checks::TranslationReview& review = form_.Review().Review();
  review.SetSources(session_.Rows());
  // The review is captured by reference and must outlive this object. It is told first, so that it
  // knows of the change before the label is rebuilt.
  told_ = [this, &review](std::optional<RowId> row) {
    review.SourcesChanged(row);
    Refresh();
  };
  session_.SetOnChange([this](std::optional<RowId> row) {
    // During a hold only the fact of a change is kept, not its row; the release then reports a
    // change without naming a row.
    if (holding_) {
      held_ = true;
      return;
    }
    told_(row);
  });

  StatusSource = new QLabel(&form_);
  StatusSource->setObjectName(QStringLiteral("StatusSource"));
  StatusSource->setTextFormat(Qt::RichText);
  StatusSource->hide();
  form_.statusBar()->addWidget(StatusSource);

  // After the grid menu's other items (the window's, the review's, undo and redo).
  form_.pmContext->addSeparator();
  miAcceptSource = form_.pmContext->addAction(QString::fromUtf8(kAcceptCaption));
  miAcceptSource->setObjectName(QStringLiteral("miAcceptSource"));
  miPurgeObsolete = form_.pmContext->addAction(QString::fromUtf8(kPurgeCaption));
  miPurgeObsolete->setObjectName(QStringLiteral("miPurgeObsolete"));
  connect(miAcceptSource, &QAction::triggered, this, [this] { RunHandler([this] { AcceptCurrent(); }); });
  connect(miPurgeObsolete, &QAction::triggered, this, [this] { RunHandler([this] { PurgeObsolete(); }); });
  connect(form_.pmContext, &QMenu::aboutToShow, this, [this] {
    // A closed table has no position, which disables accepting. Both items are worked out as the
    // menu opens, so the obsolete rows are searched for at each opening.
    const std::optional<std::size_t> position = form_.Table().IsOpen() ? form_.Table().CurrentPosition() : std::nullopt;
    miAcceptSource->setEnabled(position && IsStale(*position));
    miPurgeObsolete->setEnabled(!sources::ObsoleteRows(form_.Table()).empty());
  });

  ResourceGridModel& model = *form_.Model();
  // The earlier callback is kept for two uses: it supplies the findings and the dot below, and the
  // destructor puts it back.
  innerNotes_ = model.TranslatedCellNotes();
  model.SetTranslatedCellNotes([this](std::size_t position, int role) -> QVariant {
    const QVariant inner = innerNotes_ ? innerNotes_(position, role) : QVariant();
    // The decoration passes through unchanged; source notes add to tooltips only.
    if (role != Qt::ToolTipRole) return inner;
    const QString notes = SourceNotes(position);
    if (notes.isEmpty()) return inner;
    // Escaping comes before the line breaks are replaced, or the inserted breaks would be escaped
    // as well and show as text. The findings come first, then a blank line, then the source notes.
    const QString lines = inner.toString().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + lines + (lines.isEmpty() ? QString() : QStringLiteral("<br><br>")) + notes;
  });
  form_.Table().AddObserver(this);
  // The record is loaded once the journal's replay says which language the
  // Translated column holds (Started, or the first start's import).
}

// Undoes the constructor's registrations while the members still exist: the table, model, review
// and history would otherwise keep pointers or callbacks into this object. The model is checked
// for null because the window may no longer have one.
SourceReviewUi::~SourceReviewUi() {
  form_.Table().RemoveObserver(this);
  if (ResourceGridModel* model = form_.Model()) model->SetTranslatedCellNotes(innerNotes_);
  form_.Review().Review().SetSources(nullptr);
  session_.SetOnChange(nullptr);
  if (form_.History()) form_.History()->Session().SetExtraField(nullptr);
}

void SourceReviewUi::Note(const QString& note) {
  form_.StatusNote->setText(note);
  form_.StatusNote->setToolTip(note);
}

// A damaged record is reported to the user and ends here, so the caller goes on. Other exceptions
// pass through to it.
void SourceReviewUi::Load(std::string_view language) {
  try {
    session_.Load(form_.AppDir(), language);
  } catch (const sources::ESourceRecordError& damaged) {
    platform::MessageBoxRequest box;
    box.text = std::string(damaged.what()) +
               "\n\nThe record of what each translation was made against is left as it is and is not written "
               "until it is repaired; until then no translation is shown as stale.";
    box.title = platform::ApplicationTitle(platform::FileNameOf(form_.ProgramPath()));
    box.icon = platform::MessageIcon::Error;
    form_.Boxes().Show(box);
  }
}

// Without a language, or with the one already loaded, the record is not read again, but unrecorded
// rows are still adopted. Loading comes first, so that adoption works on the record of the right
// language.
void SourceReviewUi::LoadAndAdopt(std::optional<std::string_view> language) {
  // The hold is lifted before telling, and held_ is cleared in the same step, so changes made from
  // then on are reported directly. Nothing is told when nothing changed.
  auto release = [this] {
    holding_ = false;
    if (std::exchange(held_, false)) told_(std::nullopt);
  };
  holding_ = true;
  try {
    if (language && *language != session_.Language()) Load(*language);
    session_.AdoptUnrecorded();
  } catch (...) {
    // Even after a failure the changes made so far are told, and later ones must not stay held
    // back.
    release();
    throw;
  }
  release();
}

void SourceReviewUi::Started() {
  // A named local, because the view passed on points into it and must stay valid through the call.
  const text::Text language = FromQString(form_.cmbTranslated->currentText());
  LoadAndAdopt(std::string_view(language));
}

void SourceReviewUi::LanguageImported(std::string_view column, std::string_view language) {
  // Only an import into the Translated column changes which language the record is for; an import
  // into another column can still bring rows to adopt.
  LoadAndAdopt(column == "Translated" ? std::optional<std::string_view>(language) : std::nullopt);
}

void SourceReviewUi::Saved(std::string_view language) {
  // The record in memory belongs to the loaded language, so saving a different one must not write
  // it.
  if (language != session_.Language()) return;
  session_.Save();
}

void SourceReviewUi::ShuttingDown() { session_.Save(); }

void SourceReviewUi::AcceptCurrent() {
  // What is typed is posted first, so that the acceptance applies to the translation as the user
  // sees it. A refused text stops the command here.
  form_.DBGrid->PostPendingEdit();
  const checks::MadeAgainst before = session_.CurrentMadeAgainst();
  // Copied before the acceptance, which replaces the recorded original that the note quotes. A row
  // without a record gives an empty text.
  const std::string was = before ? std::string(*before) : std::string();
  if (session_.AcceptCurrent()) {
    Note(QStringLiteral("Accepted as reviewed against the new original (it was \"") + Stored(was) +
         QStringLiteral("\"); Ctrl+Z takes it back"));
  }
}

void SourceReviewUi::PurgeObsolete() {
  form_.DBGrid->PostPendingEdit();
  TResourceTable& table = form_.Table();
  // The keys are gathered before anything is changed, and as texts, because FindRow below looks a
  // row up by its file and id. A missing value counts as an empty text.
  std::vector<std::pair<text::Text, text::Text>> keys;
  const std::size_t fileField = table.FieldIndex("ResFile"), idField = table.FieldIndex("ResID");
  for (RowId row : sources::ObsoleteRows(table)) {
    keys.emplace_back(StoredToText(table.Rows().Get(row, fileField).value_or("")),
                      StoredToText(table.Rows().Get(row, idField).value_or("")));
  }
  if (keys.empty()) {
    Note(QStringLiteral("No obsolete strings: every translated string is in the original"));
    return;
  }
  // Every one of them, whatever the file filter and the filter row hide.
  form_.cmbFile->setCurrentIndex(0);
  // Called by hand so that the filter is certain to be applied before the deletions start.
  form_.cmbFileChange();
  std::size_t deleted = 0;
  {
    // Declared before the suspension and so destroyed after it: the views resume while the bulk
    // step is still open. Both end before the note is written.
    std::optional<journal::JournalSession::BulkGuard> bulk;
    if (form_.History()) bulk.emplace(form_.History()->Session().Bulk(journal::StepKind::Changes));
    SuspendedViews suspended(table);
    for (const auto& [file, id] : keys) {
      // DeleteRow takes no row and works on the current one, so it relies on FindRow having moved
      // there. A key that is not found is skipped and not counted: five keys with one not found
      // report 4.
      if (!table.FindRow(file, id)) continue;
      table.DeleteRow();
      ++deleted;
    }
  }
  Note(QStringLiteral("Deleted %1 obsolete strings; Ctrl+Z takes them back").arg(deleted));
}

// Remembers the last answer, an empty one included. The first row asked after a refresh gets a
// search of its own; a different row then builds offers_, which serves the rows after it. Asking
// for rows 5, 9 and 5 searches once for 5, builds offers_ for 9 and takes 5 from it. The returned
// reference holds until the next call for another row or the next Refresh.
const std::optional<sources::Offer>& SourceReviewUi::OfferFor(RowId row) {
  if (offer_ && offer_->first == row) return offer_->second;
  if (!offer_) {
    offer_.emplace(row, sources::OfferFor(form_.Table(), *session_.Rows(), row));
  } else {
    if (!offers_) offers_.emplace(form_.Table(), *session_.Rows());
    offer_.emplace(row, offers_->For(row));
  }
  return offer_->second;
}

// A row is stale when it has a non-empty translation and a recorded original that differs from the
// present one. Recorded "Open" against a present "Open file" is stale; without a record nothing
// can be compared, so it is not.
bool SourceReviewUi::IsStale(std::size_t position) {
  const TResourceTable& table = form_.Table();
  // The view may have shrunk since the position was taken, and a negative count is treated as 0
  // before the conversion to an unsigned type.
  if (!table.IsOpen() || position >= static_cast<std::size_t>(std::max(table.RowCount(), 0))) return false;
  const RowId row = table.ViewRowId(position);
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return false;
  const FieldValue original = table.Rows().Get(row, *fields.original);
  const FieldValue translated = table.Rows().Get(row, *fields.translated);
  const checks::MadeAgainst madeAgainst = session_.Rows()->MadeAgainstOf(table.Rows(), row);
  return translated && !translated->empty() && original && madeAgainst && *madeAgainst != *original;
}

QString SourceReviewUi::SourceNotes(std::size_t position) {
  TResourceTable& table = form_.Table();
  if (!table.IsOpen() || position >= static_cast<std::size_t>(std::max(table.RowCount(), 0))) return {};
  const RowId row = table.ViewRowId(position);
  const checks::CheckedFields fields = checks::FieldsOf(table);
  if (!fields.original || !fields.translated) return {};
  const FieldValue original = table.Rows().Get(row, *fields.original);
  const FieldValue translated = table.Rows().Get(row, *fields.translated);
  // A translated row can only get the note on a changed original; the offer of an earlier
  // translation is for rows with an empty or missing one. The result is rich text without the
  // opening marker, which the callers add.
  if (translated && !translated->empty()) {
    const checks::MadeAgainst madeAgainst = session_.Rows()->MadeAgainstOf(table.Rows(), row);
    if (!original || !madeAgainst || *madeAgainst == *original) return {};
    const sources::WordChanges changes = sources::CompareWords(*madeAgainst, *original);
    return QStringLiteral("The original changed since this was translated:<br>was: ") + Marked(changes.before, false) +
           QStringLiteral("<br>now: ") + Marked(changes.after, true) +
           QStringLiteral("<br>Ctrl+Return accepts the translation as reviewed.");
  }
  if (const std::optional<sources::Offer>& offer = OfferFor(row)) {
    return QStringLiteral("Translated before as: <b>") + Stored(offer->translation).toHtmlEscaped() +
           QStringLiteral("</b><br>(") + Stored(offer->file + "/" + offer->id).toHtmlEscaped() +
           QStringLiteral(", made for this same original)");
  }
  return {};
}

// Both caches go, since a change to one row can alter what is offered for others. The reset comes
// before the check for suspended views, so a bulk command leaves no old offers behind.
void SourceReviewUi::Refresh() {
  offer_.reset();
  offers_.reset();
  // A bulk command: the views' reset when it is over shows the end.
  if (!form_.Table().ViewsSuspended()) ShowCurrent();
}

void SourceReviewUi::ShowCurrent() {
  const TResourceTable& table = form_.Table();
  const std::optional<std::size_t> position = table.IsOpen() ? table.CurrentPosition() : std::nullopt;
  const QString notes = position ? SourceNotes(*position) : QString();
  // The label is one line high, so breaks become spaces in a copy, while the tooltip keeps them.
  // Texts from the table were escaped earlier, so the replacement touches only the breaks added
  // here.
  StatusSource->setText(QString(notes).replace(QStringLiteral("<br>"), QStringLiteral(" ")));
  StatusSource->setToolTip(notes.isEmpty() ? QString() : QStringLiteral("<qt>") + notes);
  StatusSource->setVisible(!notes.isEmpty());
}

}  // namespace editor
