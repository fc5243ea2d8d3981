-- What the manual page makes of doc/manual.md: the sections' headings in capitals, as manual
-- pages have them, and no pictures, which a terminal cannot show (their captions stay in the
-- text around them).
function Header(header)
  if header.level == 1 then
    return pandoc.walk_block(header, {
      Str = function(text) return pandoc.Str(pandoc.text.upper(text.text)) end,
    })
  end
end

function Image(_)
  return {}
end

function Para(para)
  if #para.content == 1 and para.content[1].t == "Image" then return {} end
end
