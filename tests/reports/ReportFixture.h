#pragma once

// A small archive for the journal tests: two builds, their projects, notes,
// estimates, drawing sets with and without sheets and equipment positions,
// with Cyrillic, quotes and "<&>" in the names.
//
//   build 1: BKEY 10 "Стройка «Север»", project 1 (Р, code 1, "Проект А")
//   build 2: BKEY 20 'Стройка "Юг" <&>', project 2 (П, code 2, "Проект Б")
//   notes    101 (project 1, 10.01.2005, 15 pages), 102 (project 2,
//            10.02.2005, pages null), 103 (project 1, no date, 3 pages)
//   estimates 201 (status 0), 202 (1), 203 (null), all project 1, and
//            204 (status 2, project 2)
//   drawing sets of project 1: 301 "АС" with three sheets, 302 "КЖ" without
//            sheets; 303 and 303 again (two sets, one number, no sheets);
//            304 "А'\"Б" (10.03.2005); of project 2: 305
//   positions of project 1: "П-2" and "П-1"

#include "TempDatabase.h"

#include <QString>

inline void fillJournalFixture(TempDatabase& db) {
    const char* statements[] = {
        "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 10, 'Стройка «Север»')",
        "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 20, 'Стройка \"Юг\" <&>')",
        "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (1, 1, 10, '1', 'Р', "
        "'Проект А')",
        "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (2, 2, 20, '2', 'П', "
        "'Проект Б')",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, DATA, DATE_OTPR, NACLAD, PAGESCOUNT) "
        "VALUES (1, 1, 101, 'ПЗ', 'Записка 1', '2005-01-10', '2005-02-01', '12.3-1', 15)",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, DATA, PAGESCOUNT) "
        "VALUES (2, 2, 102, 'ПЗ1', 'Записка \"2\" <&>', '2005-02-10', NULL)",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, PAGESCOUNT) "
        "VALUES (3, 1, 103, 'ПЗ2', 'Записка 3', 3)",
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, ABCNOMER, SMETA, DATA, DATE_OTPR, NACLAD, STAT) "
        "VALUES (1, 1, 201, '5', 'A1', 'Смета «1»', '2005-01-10', '2005-01-20', 'Н-1', 0)",
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA, STAT) VALUES (2, 1, 202, '6', 'Смета 2', "
        "1)",
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA, STAT) "
        "VALUES (3, 1, 203, '7', 'Смета 3', NULL)",
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA, STAT) VALUES (4, 2, 204, '8', 'Смета 4', "
        "2)",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA, SPEC, DRAFT, DATA, DATE_OTPR, "
        "NACLAD) "
        "VALUES (1, 1, 301, 'N1', 'АС', 'С', 'Чертёж «1»', '2005-01-10', '2005-01-15', 'Н-7')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA, DRAFT, DATA) "
        "VALUES (2, 1, 302, 'N2', 'КЖ', 'Без листов', '2005-02-10')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA, DRAFT) "
        "VALUES (3, 1, 303, 'N3', 'ОВ', 'Один номер')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA, DRAFT) "
        "VALUES (4, 1, 303, 'N3', 'ОВ', 'Один номер')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA, DRAFT, DATA) "
        "VALUES (5, 1, 304, 'N4', 'А''\"Б', 'Марка с кавычками', '2005-03-10')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA, DRAFT, DATA) "
        "VALUES (6, 2, 305, 'N5', 'АС', 'Другой проект', '2005-01-10')",
        "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME) VALUES (1, 1, 2, 'Лист-2')",
        "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME) VALUES (2, 1, 1, 'Лист-1')",
        "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME) VALUES (3, 1, 3, 'Лист \"3\" <&>')",
        "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME, INVNUM, DATA, DATA_OTPR, NACLAD) "
        "VALUES (1, 1, 'ТХ', 'П-2', 'Бак «2»', 402, '2005-01-10', '2005-01-12', 'Н-9')",
        "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME, INVNUM) "
        "VALUES (2, 1, 'ТХ', 'П-1', 'Насос', 401)",
    };
    for (const char* sql : statements)
        db.exec(QString::fromUtf8(sql));
}
