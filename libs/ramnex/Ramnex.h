#pragma once

// ramnex: guarded database operations for host programs built on the
// archive's object model (libarchive-platform). Every export does one
// operation on the host's dataset or on the host's open connection, shows a
// failure in the error message (ostrak::ErrorMessage) and reports success as
// its result. No exception ever leaves an export.
//
// The exports have C linkage under their plain names, so that a host can
// load the library at run time (dlopen / QLibrary) and resolve them with the
// pointer types below; nothing else of the library is visible.
//
// What crosses the boundary:
//   data source     platform::db::DataSource* (its dataset, state and enabled flag)
//   keyed query     TRQuery*
//   connection      the host's Firebird::IAttachment* (Database::handle()); the
//                   library works on it and never detaches it
//   grid            the address of the host's variable that holds the grid
//   field           platform::db::Field*
//   texts in        const QString* (short ones, the search text, a column name
//                   and an identifier, are cut to 255 characters)
//   texts out       QString*, sums out double*
//   open array      the address of the first QVariant and the index of the
//                   last (-1: no values)

#include <QtCore/qglobal.h>

#if defined(RAMNEX_LIBRARY)
#define RAMNEX_EXPORT Q_DECL_EXPORT
#else
#define RAMNEX_EXPORT Q_DECL_IMPORT
#endif

QT_BEGIN_NAMESPACE
class QString;
class QVariant;
QT_END_NAMESPACE

class TRQuery;

namespace Firebird {
class IAttachment;
}

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

namespace platform::widgets {
class DBGrid;
}

extern "C" {

// --- a data source's dataset through its editing states
RAMNEX_EXPORT bool PostTrQuery(platform::db::DataSource* source);
RAMNEX_EXPORT bool EditTrQuery(platform::db::DataSource* source);
RAMNEX_EXPORT bool AddTrQuery(platform::db::DataSource* source);
RAMNEX_EXPORT bool DelTrQuery(platform::db::DataSource* source);
RAMNEX_EXPORT bool CancelTrQuery(platform::db::DataSource* source);
RAMNEX_EXPORT bool OpenTrQuery(platform::db::DataSource* source);
RAMNEX_EXPORT bool CheckDSet(platform::db::DataSource* source);

// --- a keyed query itself
RAMNEX_EXPORT bool ReOpenTrQuery(TRQuery* query);
RAMNEX_EXPORT bool OpenQuery(TRQuery* query);
RAMNEX_EXPORT bool CancelDataSet(TRQuery* query);
RAMNEX_EXPORT bool OpenDataSet(TRQuery* query);
// Writes the edited row by an update of its table (UniqueFieldTable) by its
// key (UniqueField) and reads the query again; a new row is posted.
RAMNEX_EXPORT bool SafePost(TRQuery* query);

// --- system parameters: `column` of the row of REFERS (REFIDENT) or
// JOURNALS (JIDENT) with `ident`; empty when there is none.
RAMNEX_EXPORT void GetReferParams(Firebird::IAttachment* handle, const QString* column, const QString* ident,
                                  QString* result);
RAMNEX_EXPORT void GetJournalParams(Firebird::IAttachment* handle, const QString* column,
                                    const QString* ident, QString* result);

// --- search and sums
RAMNEX_EXPORT void Search(bool fromStart, platform::widgets::DBGrid** grid, platform::db::Field* field,
                          const QString* text);
RAMNEX_EXPORT bool GetColumnSum(platform::db::DataSource* source, const QString* fieldName, double* sum,
                                QString* sumText);
RAMNEX_EXPORT bool GetSelectedSum(platform::db::DataSource* source, const QString* unused, double* firstSum,
                                  QString* sumText, double* secondSum);
RAMNEX_EXPORT bool GetSelectedSum_1(platform::db::DataSource* source, const QString* fieldName, double* sum,
                                    QString* sumText);

// --- marks in MARCED_RECORDS, statements and procedures on the host's connection
RAMNEX_EXPORT bool SelectRecords(Firebird::IAttachment* handle, const QString* table, const QString* keyField,
                                 int setCode, const QString* condition);
RAMNEX_EXPORT bool UnSelectRecords(Firebird::IAttachment* handle, const QString* table,
                                   const QString* keyField, int setCode, const QString* condition);
RAMNEX_EXPORT bool RunSqlText(Firebird::IAttachment* handle, const QString* text);
RAMNEX_EXPORT int RunProcedure(Firebird::IAttachment* handle, const QString* name, const QString* unused);
RAMNEX_EXPORT bool RunProcByParams(Firebird::IAttachment* handle, const QString* name, const QVariant* values,
                                   int last);

} // extern "C"

// The exports' types, for hosts that resolve them at run time.
namespace ramnex {
using DataSourceOperation = bool (*)(platform::db::DataSource*);
using QueryOperation = bool (*)(TRQuery*);
using PostTrQueryFn = DataSourceOperation;
using EditTrQueryFn = DataSourceOperation;
using AddTrQueryFn = DataSourceOperation;
using DelTrQueryFn = DataSourceOperation;
using CancelTrQueryFn = DataSourceOperation;
using OpenTrQueryFn = DataSourceOperation;
using CheckDSetFn = DataSourceOperation;
using ReOpenTrQueryFn = QueryOperation;
using OpenQueryFn = QueryOperation;
using CancelDataSetFn = QueryOperation;
using OpenDataSetFn = QueryOperation;
using SafePostFn = QueryOperation;
using GetParamsFn = void (*)(Firebird::IAttachment*, const QString*, const QString*, QString*);
using GetReferParamsFn = GetParamsFn;
using GetJournalParamsFn = GetParamsFn;
using SearchFn = void (*)(bool, platform::widgets::DBGrid**, platform::db::Field*, const QString*);
using GetColumnSumFn = bool (*)(platform::db::DataSource*, const QString*, double*, QString*);
using GetSelectedSumFn = bool (*)(platform::db::DataSource*, const QString*, double*, QString*, double*);
using GetSelectedSum_1Fn = GetColumnSumFn;
using MarkRecordsFn = bool (*)(Firebird::IAttachment*, const QString*, const QString*, int, const QString*);
using SelectRecordsFn = MarkRecordsFn;
using UnSelectRecordsFn = MarkRecordsFn;
using RunSqlTextFn = bool (*)(Firebird::IAttachment*, const QString*);
using RunProcedureFn = int (*)(Firebird::IAttachment*, const QString*, const QString*);
using RunProcByParamsFn = bool (*)(Firebird::IAttachment*, const QString*, const QVariant*, int);
} // namespace ramnex
