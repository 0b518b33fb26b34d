// Steps 10 to 13: connections to the product's SQL Server instance over the
// window's one connection, whose state carries from probe to probe.
#include <exception>

#include "platform/ConnectionString.h"
#include "profile/ProductProfile.h"
#include "ui/Unit1.h"

namespace velkor::ui {

bool Tfrm_SistemBilgileri::ConnectWith(const std::string& password, const std::string& login,
                                       const std::string& catalog) {
  // Closing and setting the string are not guarded: their errors end the handler.
  if (ADOConnection1->IsOpen()) ADOConnection1->Close();
  ADOConnection1->SetConnectionString(platform::ProductConnectionString(
      password, login, catalog, FServerName + "\\" + profile::kInstanceName));
  // Any failure of the open is a result, not an error.
  try {
    ADOConnection1->Open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Tfrm_SistemBilgileri::masterKontrol() {
  return ConnectWith(settings_.SaPassword(), profile::kAdminLogin, profile::kSystemDatabase);
}

bool Tfrm_SistemBilgileri::saKontrol() {
  return ConnectWith(settings_.SaPassword(), profile::kAdminLogin, profile::kDatabaseName);
}

bool Tfrm_SistemBilgileri::DatabaseUSerKontrol() {
  return ConnectWith(settings_.AppPassword(), settings_.AppLogin(), profile::kDatabaseName);
}

bool Tfrm_SistemBilgileri::AttachKontrol() {
  if (!ADOConnection1->IsOpen()) return false;
  try {
    attach_rows_.reset();
    attach_rows_ = ADOConnection1->Query(kAttachQueryText);
    while (attach_rows_->Next()) {
      if (attach_rows_->Field("DATABASE_NAME") == profile::kDatabaseName) return true;
    }
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

void Tfrm_SistemBilgileri::ShowRow10() {
  SetOutcome(10, masterKontrol(), probes::kConnected, probes::kNotConnected);
}

void Tfrm_SistemBilgileri::ShowRow11() {
  SetOutcome(11, AttachKontrol(), probes::kConnected, probes::kNotConnected);
}

void Tfrm_SistemBilgileri::ShowRow12() {
  SetOutcome(12, saKontrol(), probes::kConnected, probes::kNotConnected);
}

void Tfrm_SistemBilgileri::ShowRow13() {
  SetOutcome(13, DatabaseUSerKontrol(), probes::kConnected, probes::kNotConnected);
}

}  // namespace velkor::ui
