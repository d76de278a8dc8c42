// Message-list tests come with the message list.
