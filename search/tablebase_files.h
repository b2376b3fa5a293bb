// The table files a list of folders offers, checked before the prober sees
// them: it trusts each file's header and reads wherever that points, so a
// file cut short or damaged there would crash the engine.
#pragma once

#include <string>
#include <vector>

#include "search/tablebase.h"

struct TableFile {
    std::string name;  // e.g. "KRPvKR.rtbw"
    std::string path;  // the file found under that name
    int men;
    bool dtz;
};

// Men of each kind per side of a table name ("KRPvKR.rtbw": side 0 before
// the 'v'), by the order of the names, queen first: Q R B N P, then the king.
struct TableMaterial {
    int men[2][6];
    int total;
    bool dtz;
};
constexpr int TB_KINDS = 6;

// The material of a table file name the prober looks for, false for any
// other name: each side a king and then its men strongest first, the side
// with more men (or the stronger on equal counts) first, at most 7 men.
bool table_name_material(const std::string& name, TableMaterial& material);

// Why the table file must not reach the prober, or "" when it may: its size,
// its kind's magic bytes, and the layout its header describes, which must
// fit the material of its name and end exactly where the file ends.
std::string table_file_problem(const std::string& path, const TableMaterial& material);

// The checked files of the folders in paths (separated by
// TABLEBASE_PATH_SEPARATOR, each read whole), the first of each name in the
// order given; every folder and file passed over goes into left_out.
std::vector<TableFile> gather_table_files(const std::string& paths, std::vector<TablebaseProblem>& left_out);

// A new private folder of links to the files, for the prober's path; ""
// when none could be made, with the reason in error.
std::string make_link_folder(const std::vector<TableFile>& files, std::string& error);
void remove_link_folder(const std::string& folder);
