/* Times whole processes side by side in interleaved rounds.

   race ROUNDS WARMUP PLAN

   PLAN holds one contender per line, its fields split by tabs: name, working
   folder, standard input, standard output, the map it changes, then its
   arguments, which may begin with NAME=VALUE fields that set the
   contender's environment as env(1) would, without a process between.
   Every contender runs once per round, in an order that changes from round
   to round: rotated by one each round and shuffled, so that each
   comes in every place and after every other (a run can leave work behind
   for the next, such as freeing its memory). Before each run the map's terrain byte is put back;
   the clock runs from posix_spawn to the reaping of the process, in a session
   of its own; after it the byte must read as the change made it. Prints one
   line per timed run: round, name, wall nanoseconds, user and system
   microseconds. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MaxContenders = 32, MaxArgs = 32, MaxEnvironment = 256, Offset = 106, Changed = 2 };

struct contender {
  char *name, *folder, *input, *output, *map;
  char* argv[MaxArgs + 1];
  char* environment[MaxEnvironment + 1];
  char original;
};

static struct contender all[MaxContenders];
static int count;

static void fail(const char* what, const char* name) {
  fprintf(stderr, "race: %s: %s\n", what, name);
  exit(1);
}

static int sameName(const char* a, const char* b) {
  const char* end = strchr(b, '=');
  const size_t length = (size_t)(end - b) + 1;
  return strncmp(a, b, length) == 0;
}

/* The race's own environment, with the line's NAME=VALUE fields put in. */
static void setEnvironment(struct contender* c, char** fields, int* at, int count) {
  extern char** environ;
  int n = 0;
  for (char** e = environ; *e && n < MaxEnvironment; e++) c->environment[n++] = *e;
  for (; *at < count && fields[*at][0] != '/' && strchr(fields[*at], '='); ++*at) {
    int i = 0;
    while (i < n && !sameName(c->environment[i], fields[*at])) i++;
    if (i == n && n == MaxEnvironment) fail("too large an environment for", c->name);
    c->environment[i] = fields[*at];
    if (i == n) n++;
  }
  c->environment[n] = NULL;
}

static void readPlan(const char* path) {
  static char text[1 << 16];
  FILE* plan = fopen(path, "r");
  if (!plan) fail("cannot read the plan", path);
  size_t n = fread(text, 1, sizeof text - 1, plan);
  fclose(plan);
  text[n] = 0;
  for (char* line = strtok(text, "\n"); line && count < MaxContenders; line = strtok(NULL, "\n")) {
    struct contender* c = &all[count++];
    char* fields[5 + MaxArgs];
    int k = 0;
    for (char* f = line; f && k < 5 + MaxArgs; k++) {
      fields[k] = f;
      f = strchr(f, '\t');
      if (f) *f++ = 0;
    }
    if (k < 6) fail("a plan line has no command", line);
    c->name = fields[0], c->folder = fields[1], c->input = fields[2];
    c->output = fields[3], c->map = fields[4];
    int a = 5;
    setEnvironment(c, fields, &a, k);
    if (a == k) fail("a plan line has no command", line);
    for (int n = 0; a < k; a++, n++) c->argv[n] = fields[a];
    int fd = open(c->map, O_RDONLY);
    if (fd < 0 || pread(fd, &c->original, 1, Offset) != 1) fail("cannot read the map", c->map);
    close(fd);
  }
}

static void putByte(const struct contender* c, char byte) {
  int fd = open(c->map, O_WRONLY);
  if (fd < 0 || pwrite(fd, &byte, 1, Offset) != 1) fail("cannot restore the map", c->map);
  close(fd);
}

static int changed(const struct contender* c) {
  char byte = 0;
  int fd = open(c->map, O_RDONLY);
  if (fd < 0 || pread(fd, &byte, 1, Offset) != 1) fail("cannot read the map", c->map);
  close(fd);
  return byte == Changed;
}

static void runOnce(const struct contender* c, int round, int timed) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  putByte(c, c->original);
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, c->input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, c->output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, c->folder);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  struct timespec start, end;
  struct rusage usage;
  int status;
  pid_t pid;
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (posix_spawn(&pid, c->argv[0], &actions, &attributes, c->argv, c->environment) != 0) {
    fail("cannot start", c->argv[0]);
  }
  if (wait4(pid, &status, 0, &usage) != pid) fail("lost the child of", c->name);
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("ended with a failure", c->name);
  if (!changed(c)) fail("did not make the change", c->name);
  if (timed) {
    long long wall = (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    printf("%d\t%s\t%lld\t%ld\t%ld\n", round, c->name, wall,
           usage.ru_utime.tv_sec * 1000000L + usage.ru_utime.tv_usec,
           usage.ru_stime.tv_sec * 1000000L + usage.ru_stime.tv_usec);
  }
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: race ROUNDS WARMUP PLAN\n");
    return 2;
  }
  const int rounds = atoi(argv[1]), warmup = atoi(argv[2]);
  readPlan(argv[3]);
  if (count == 0) fail("no contenders in", argv[3]);
  int order[MaxContenders];
  unsigned seed = 12345;  // the same orders on every run
  for (int i = 0; i < count; i++) order[i] = i;
  for (int r = 0; r < warmup + rounds; r++) {
    for (int i = count - 1; i > 0; i--) {  // Fisher-Yates
      seed = seed * 1103515245u + 12345u;
      const int j = (int)((seed >> 16) % (unsigned)(i + 1));
      const int t = order[i];
      order[i] = order[j];
      order[j] = t;
    }
    for (int i = 0; i < count; i++) {
      runOnce(&all[order[(r + i) % count]], r - warmup, r >= warmup);
    }
  }
  for (int i = 0; i < count; i++) putByte(&all[i], all[i].original);
  return 0;
}
