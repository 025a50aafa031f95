#!/usr/bin/env python3
"""Checks the links of the README and the guides in docs/: every relative
link and image points to a file that exists (an image to a non-empty PNG),
and every #anchor to a heading of the file it names, as GitHub makes anchors
from headings.

    doc_links.py SOURCE_DIR

Exits 0 when every link resolves, 1 otherwise."""
import pathlib
import re
import sys

LINK = re.compile(r'(!?)\[[^\]]*\]\(([^)\s]+)\)')


def anchors(path):
    """The anchors GitHub gives the headings of a Markdown file."""
    found = set()
    seen = {}
    in_code = False
    for line in path.read_text(encoding='utf-8').splitlines():
        if line.startswith('```'):
            in_code = not in_code
        if in_code or not line.startswith('#'):
            continue
        text = line.lstrip('#').strip().lower()
        slug = ''.join(c for c in text if c.isalnum() or c in ' -_').replace(' ', '-')
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        found.add(slug if n == 0 else f'{slug}-{n}')
    return found


def links(path):
    in_code = False
    for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        if line.startswith('```'):
            in_code = not in_code
        if in_code or line.startswith('    '):
            continue
        for image, target in LINK.findall(re.sub(r'`[^`]*`', '', line)):
            yield number, bool(image), target


def main():
    root = pathlib.Path(sys.argv[1])
    pages = [root / 'README.md'] + sorted((root / 'docs').glob('*.md'))
    failures = []
    checked = 0
    for page in pages:
        for number, image, target in links(page):
            if re.match(r'^[a-z]+:', target):
                continue  # http:, https:, mailto: are not checked here
            checked += 1
            where = f'{page.relative_to(root)}:{number}: {target}'
            file_part, _, anchor = target.partition('#')
            linked = (page.parent / file_part).resolve() if file_part else page
            if not linked.exists():
                failures.append(f'{where}: no such file')
                continue
            if image:
                data = linked.read_bytes()
                if not data.startswith(b'\x89PNG\r\n\x1a\n') or len(data) < 100:
                    failures.append(f'{where}: not a PNG picture')
            if anchor and linked.suffix == '.md' and anchor not in anchors(linked):
                failures.append(f'{where}: no heading with this anchor')
    for f in failures:
        print('FAIL:', f)
    if not failures:
        print(f'doc_links: {checked} links in {len(pages)} pages resolve')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
