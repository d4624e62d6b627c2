/* io_floor: the input and output a program's run cannot do without, and
 * nothing else. It reads and parses the numbers of the files the program
 * reads, and writes the bytes the program writes (taken from a recorded run),
 * so that its time is the floor beside which the program's own time is read.
 *
 *   io_floor STEP...
 *     --read FILE          read FILE and convert every number in it (strtod)
 *     --stdin              the same for standard input
 *     --write RECORD FILE  write the bytes of RECORD into FILE
 *     --print RECORD       write the bytes of RECORD on standard output
 *     --print-lines RECORD the same a line at a time, flushing standard output
 *                          at each line end: the floor of a program that must
 *                          show every console line as soon as it is made
 *
 * The steps run in the order given. Exit status 1, with one line on standard
 * error, when a file cannot be read or written; 2 for a bad command line. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *read_all(FILE *in, const char *name, size_t *size) {
  size_t capacity = 1 << 16, used = 0;
  char *data = malloc(capacity + 1);
  if (data == NULL) {
    fprintf(stderr, "io_floor: %s: out of memory\n", name);
    exit(1);
  }
  for (;;) {
    const size_t got = fread(data + used, 1, capacity - used, in);
    used += got;
    if (used < capacity) break;
    capacity *= 2;
    char *grown = realloc(data, capacity + 1);
    if (grown == NULL) {
      fprintf(stderr, "io_floor: %s: out of memory\n", name);
      exit(1);
    }
    data = grown;
  }
  if (ferror(in)) {
    fprintf(stderr, "io_floor: %s: cannot read the file\n", name);
    exit(1);
  }
  data[used] = '\0';
  *size = used;
  return data;
}

static char *read_file(const char *name, size_t *size) {
  FILE *in = fopen(name, "rb");
  if (in == NULL) {
    fprintf(stderr, "io_floor: %s: cannot open the file\n", name);
    exit(1);
  }
  char *data = read_all(in, name, size);
  fclose(in);
  return data;
}

/* Every number of the text, converted; their sum keeps the work observable. */
static double parse_numbers(const char *text) {
  double sum = 0.0;
  const char *p = text;
  for (;;) {
    char *end;
    const double value = strtod(p, &end);
    if (end == p) {
      while (*p != '\0' && strchr(" \t\r\n", *p) == NULL) ++p; /* not a number: skip it */
      while (*p != '\0' && strchr(" \t\r\n", *p) != NULL) ++p;
      if (*p == '\0') break;
      continue;
    }
    sum += value;
    p = end;
  }
  return sum;
}

static void write_bytes(FILE *out, const char *name, const char *data, size_t size) {
  if (fwrite(data, 1, size, out) != size || fflush(out) != 0) {
    fprintf(stderr, "io_floor: %s: cannot write the file\n", name);
    exit(1);
  }
}

/* The bytes of data on out a line at a time, each line flushed on its own. */
static void write_lines(FILE *out, const char *name, const char *data, size_t size) {
  while (size > 0) {
    const char *end = memchr(data, '\n', size);
    const size_t length = end == NULL ? size : (size_t)(end - data) + 1;
    write_bytes(out, name, data, length);
    data += length;
    size -= length;
  }
}

int main(int argc, char **argv) {
  volatile double observed = 0.0;
  for (int i = 1; i < argc; ++i) {
    const char *step = argv[i];
    size_t size;
    if (strcmp(step, "--read") == 0 && i + 1 < argc) {
      char *text = read_file(argv[++i], &size);
      observed += parse_numbers(text);
      free(text);
    } else if (strcmp(step, "--stdin") == 0) {
      char *text = read_all(stdin, "standard input", &size);
      observed += parse_numbers(text);
      free(text);
    } else if (strcmp(step, "--write") == 0 && i + 2 < argc) {
      char *data = read_file(argv[i + 1], &size);
      FILE *out = fopen(argv[i + 2], "wb");
      if (out == NULL) {
        fprintf(stderr, "io_floor: %s: cannot create the file\n", argv[i + 2]);
        return 1;
      }
      write_bytes(out, argv[i + 2], data, size);
      fclose(out);
      free(data);
      i += 2;
    } else if (strcmp(step, "--print") == 0 && i + 1 < argc) {
      char *data = read_file(argv[++i], &size);
      write_bytes(stdout, "standard output", data, size);
      free(data);
    } else if (strcmp(step, "--print-lines") == 0 && i + 1 < argc) {
      char *data = read_file(argv[++i], &size);
      write_lines(stdout, "standard output", data, size);
      free(data);
    } else {
      fprintf(stderr, "usage: io_floor [--read FILE | --stdin | --write RECORD FILE"
                      " | --print RECORD | --print-lines RECORD]...\n");
      return 2;
    }
  }
  (void)observed;
  return 0;
}
