/* The floor of a site rebuild, in plain C with stdio: reads every article
 * once, writes one file of the size of its page into an output folder that
 * already exists and is empty, then removes the pages of the old site (the
 * new site replaces them). The caller makes the output folder fresh and puts
 * a copy of the old pages in OLD_DIR before each run, so that neither is
 * timed.
 *
 * Usage: floor_writer PAGE_LIST OUTPUT_DIR [OLD_DIR]
 * PAGE_LIST holds one line per page: its size in bytes, a tab, the article's
 * path, a tab, the page's file name. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char* Grow(char* buffer, size_t* capacity, size_t needed) {
    if (needed <= *capacity) return buffer;
    while (*capacity < needed) *capacity = *capacity ? *capacity * 2 : 65536;
    buffer = realloc(buffer, *capacity);
    if (buffer == NULL) {
        fputs("floor_writer: out of memory\n", stderr);
        exit(1);
    }
    return buffer;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fputs("usage: floor_writer PAGE_LIST OUTPUT_DIR [OLD_DIR]\n", stderr);
        return 2;
    }
    FILE* list = fopen(argv[1], "r");
    if (list == NULL) {
        perror(argv[1]);
        return 1;
    }
    char line[8192];
    char out_path[8192];
    char* page = NULL;
    size_t capacity = 0;
    while (fgets(line, sizeof line, list) != NULL) {
        line[strcspn(line, "\n")] = '\0';
        char* article = strchr(line, '\t');
        char* name = article ? strchr(article + 1, '\t') : NULL;
        if (name == NULL) continue;
        *article++ = '\0';
        *name++ = '\0';
        const size_t page_size = strtoull(line, NULL, 10);

        /* Read the whole article. */
        FILE* in = fopen(article, "rb");
        if (in == NULL) {
            perror(article);
            return 1;
        }
        size_t used = 0;
        for (;;) {
            page = Grow(page, &capacity, used + 65536);
            const size_t got = fread(page + used, 1, capacity - used, in);
            used += got;
            if (got == 0) break;
        }
        fclose(in);

        /* Write a page of the same size as the built one: the article's
         * bytes, repeated as often as needed. */
        page = Grow(page, &capacity, page_size + 1);
        if (used == 0) memset(page, ' ', page_size);
        for (size_t at = used; used > 0 && at < page_size; at += used) {
            memcpy(page + at, page, at + used <= page_size ? used : page_size - at);
        }
        snprintf(out_path, sizeof out_path, "%s/%s", argv[2], name);
        FILE* out = fopen(out_path, "wb");
        if (out == NULL || fwrite(page, 1, page_size, out) != page_size || fclose(out) != 0) {
            perror(out_path);
            return 1;
        }
    }
    /* The old site's pages go. */
    if (argc == 4) {
        rewind(list);
        while (fgets(line, sizeof line, list) != NULL) {
            line[strcspn(line, "\n")] = '\0';
            char* name = strrchr(line, '\t');
            if (name == NULL) continue;
            snprintf(out_path, sizeof out_path, "%s/%s", argv[3], name + 1);
            if (remove(out_path) != 0) {
                perror(out_path);
                return 1;
            }
        }
    }
    fclose(list);
    free(page);
    return 0;
}
