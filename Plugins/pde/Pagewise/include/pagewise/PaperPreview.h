// The editor's paper picture for the selected row: the job's own state,
// changed by what the row asks for.
#pragma once

#include "pagewise/PagewiseContext.h"
#include "pde/PaperView.h"

// 0, or -50 without a record; *fixed is YES for the Body and End rows and a row in conflict (the job's state shows).
int32_t GetListEditPaperViewInfo(const _ListDetailTable& row, const _ListMainTable& list,
                                 const _ListEditPaperViewTable& job, _PaperViewInfoBlock* info, bool* fixed);
void _SetPunchOption(const std::string& keyword, _PaperViewInfoBlock* info);
void _SetStapleOption(const std::string& keyword, _PaperViewInfoBlock* info);
