#pragma once
// Where a firm's chosen logo ends up: every logo lives in the logo folder, and
// a chosen file never replaces a different logo that is already there (it may
// be another firm's).
#include <QString>

// The name to store as the firm's logo for the file LogoFile. A file inside
// LogoFolder stays where it is; another existing file is copied into the
// folder under its own name, or, when a different file holds that name,
// under the first free name (a file of the same content that is already
// there is used instead of a new copy). A missing file is stored by its name
// and copies nothing. Raises Exception when the copy cannot be made.
QString StoreFirmLogo(const QString &LogoFile, const QString &LogoFolder);
