#include "platform/qt/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include "platform/core/kernel/codepage.h"
#include "platform/core/events.h"
#include "platform/qt/lost_window.h"

namespace platform::qt {
namespace {

// The list's sizes and dates in the program's language: Qt's file model gives
// them in the system's locale.
class LocalSizesAndDates : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    constexpr int kSizeColumn = 1, kDateColumn = 3;
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    if (index.column() == kSizeColumn && !files->isDir(file)) return QLocale().formattedDataSize(files->size(file));
    if (index.column() == kDateColumn) return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }
};

class FileDialogView : public QFileDialog {
 public:
  FileDialogView(QWidget* parent, const FileDialogRequest& request) : QFileDialog(parent), request_(request) {
    setOption(QFileDialog::DontUseNativeDialog);  // the refusals below need our accept()
    setProxyModel(new LocalSizesAndDates(this));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.title.empty()) setWindowTitle(QString::fromStdString(request.title));
    QStringList filters;
    for (const auto& [description, patterns] : request.filters)
      filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(description),
                                              QString::fromStdString(patterns).replace(';', ' '));
    setNameFilters(filters);
    if (request.filterIndex >= 0 && request.filterIndex < filters.size()) selectNameFilter(filters[request.filterIndex]);
    setDirectory(QString::fromStdString(request.directory));
    if (!request.fileName.empty()) selectFile(QString::fromStdString(request.fileName));
    QObject::connect(this, &QDialog::finished, this, [this](int result) {
      const QStringList chosen = selectedFiles();
      if (result == QDialog::Accepted && !chosen.isEmpty()) {
        events::FileDialogClosed(QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()).toStdString());
      } else {
        events::FileDialogClosed(std::nullopt);
      }
    });
  }

  void accept() override {
    const QStringList chosen = selectedFiles();
    if (chosen.isEmpty()) return QFileDialog::accept();
    const QFileInfo file(chosen.first());
    if (file.isDir()) return QFileDialog::accept();  // goes into the directory
    // A path the caller could not take whole is refused here, where the user can
    // choose another; the core refuses it too.
    const std::optional<std::string> cp932 = Utf8ToCp932(QDir::cleanPath(file.absoluteFilePath()).toStdString());
    if (!cp932) return refuse(request_.notCp932Text);
    if (cp932->size() > request_.maxBytes) return refuse(request_.tooLongText);
    if (request_.pathMustExist && !file.absoluteDir().exists()) return;
    QFileDialog::accept();
  }

 private:
  void refuse(const std::string& text) {
    const QString caption =
        request_.refusalCaption.empty() ? windowTitle() : QString::fromStdString(request_.refusalCaption);
    auto* box = new QMessageBox(QMessageBox::Warning, caption, QString::fromStdString(text), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window manager nobody hands the focus back once the box is gone.
    QObject::connect(box, &QDialog::finished, this, [this] { activateWindow(); });
    box->open();
  }

  FileDialogRequest request_;
};

}  // namespace

void OpenFileDialog(QWidget* parent, const FileDialogRequest& request) {
  auto* dialog = new FileDialogView(parent, request);
  dialog->setWindowModality(Qt::WindowModal);
  KeepRestored(*dialog);
  WatchForLoss(*dialog, [cancel = QPointer<QFileDialog>(dialog)] {
    if (cancel) cancel->reject();
  });
  // A dialog: neither resized nor maximised. Fixed before it is shown, so that a
  // window manager takes it for one from the start (openbox lays out a frame once).
  dialog->setSizeGripEnabled(false);
  dialog->adjustSize();
  dialog->setFixedSize(dialog->size());
  if (parent) dialog->move(parent->frameGeometry().center() - dialog->rect().center());  // over its owner
  dialog->open();
}

}  // namespace platform::qt
