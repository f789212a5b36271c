#pragma once

// What the archiving command packs for a document: the document's folder or
// file in the document store, found by the same lookups as the document's
// views, and the archive's name.

#include <QString>

enum class TArchiveDocument {
    Note,      // NOTES.NOTEID: the note's folder; named by INVNUM
    Smeta,     // SMETS2.SMETID: the estimate's file; named by ABCNOMER (INVNUM without it)
    DraftSet,  // DRAFTS.DRAFTID: the drawing set's folder; "_" + INVNUM
    Position,  // D2POSIT.POSITID: the position's folder; "_" + the position's INVNUM
    LetterOut, // LETTERISH.LETID: the letter's file; INVNUM
    LetterIn,  // LETTERVH.LETVHID: the letter's file; INVNUM
    Protocol   // PROTOCOLS.ID: the protocol's scan; INVNUM
};

struct TArchiveSource {
    QString Source; // full path of the folder or file, no separator at its end
    QString Name;   // the archive's name, safe for a file name
};

// Finds the source of the document `key` of a kind. False, after the message
// "Директория с документами не найдена!" (and, for a note, the note lookup's
// own message before it), when the document or its folder or file is not
// there.
bool FindArchiveSource(TArchiveDocument kind, int key, TArchiveSource* source);
