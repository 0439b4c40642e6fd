// A piece of a test run in a child process as an unprivileged user, since for
// root the permission bits of a table or of the data directory do not hold.
#ifndef UNPRIVILEGEDCHILD_H
#define UNPRIVILEGEDCHILD_H

#include <functional>
#include <string>

// Runs body in a child process that has dropped to uid and gid 65534 and returns
// what the body returned, or why it could not run (see unprivilegedRunImpossible).
// A child that does not end cleanly adds its exit status to the result.
std::string asNobody(const std::function<std::string()>& body);

// The result of asNobody tells that the body never ran: the process cannot drop
// to the unprivileged uid (it is not root), or that uid cannot reach the data directory.
bool unprivilegedRunImpossible(const std::string& result);

#endif
