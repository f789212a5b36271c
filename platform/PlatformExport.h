/*
 * Expands PLATFORM_EXPORT to an export when the platform library is built, and to an import
 * otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(ARCHIVE_PLATFORM_LIBRARY)
#define PLATFORM_EXPORT Q_DECL_EXPORT
#else
#define PLATFORM_EXPORT Q_DECL_IMPORT
#endif
