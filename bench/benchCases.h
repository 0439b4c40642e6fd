// Registration of the benchmark groups; each group lives in its own file.
#ifndef BENCHCASES_H
#define BENCHCASES_H

// Every query and the dump of the three tables, side by side with the read(2) limit.
void registerQueryBenchmarks();
// putVPD appending and replacing, and the fill of a table from empty.
void registerStoreBenchmarks();
// The same workload on SQLite.
void registerSqliteBenchmarks();
// The whole store filled at once (vpdtool load), beside putVPD and SQLite.
void registerLoadBenchmarks();
// Tables shared by several programs: a scan beside pread, the costs of following
// the tables and of the change counter, stores beside busy readers, memory per store.
void registerSharingBenchmarks();
// vpdtool links, graph and report on a fabric of 1,000 CECs.
void registerLinksBenchmarks();

#endif
